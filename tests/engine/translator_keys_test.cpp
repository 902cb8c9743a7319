// Where a key goes and which key it is: the layout's letter that the
// transliterations read and the physical key that JOLA reads, and keys in a
// menu or on a button, which are no text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/acip.h"
#include "engine/ewts.h"
#include "engine/layout_letters.h"
#include "engine/translator.h"
#include "typing.h"

using namespace varnex;
using varnex::test::ContextText;
using varnex::test::Hex;

namespace {

class TextHost final : public ModelPlatform {
 public:
  std::vector<std::string> sent;
  int toggles = 0;
  int key_ups_replaced = 0;
  void SendText(uint32_t count, const uint16_t* text) override {
    std::u16string units;
    for (const uint16_t* u = text; *u != 0; ++u) units.push_back(*u);
    sent.push_back(std::to_string(count) + " " + Hex(units));
  }
  void EraseBefore(uint32_t count) override {
    sent.push_back("erase before " + std::to_string(count));
  }
  void ToggleActivation() override { ++toggles; }
  void ReplaceKeyUp() override { ++key_ups_replaced; }
};

KeyEvent Down(char c) {
  const KeyStroke stroke = *KeyForCharacter(static_cast<unsigned char>(c));
  return {KeyEventKind::KeyDown, stroke.virtual_key, stroke.scan_code, stroke.shift, false};
}

// What one key-down types from an empty syllable with that keyboard type.
std::vector<std::string> Typed(int32_t kbd_type, const KeyEvent& event) {
  ResetSyllableContext();
  ResetAcipState();
  ResetEwtsState();
  TextHost host;
  host.settings.kbd_type = kbd_type;
  host.Handle(event);
  return host.sent;
}

std::vector<std::string> Typed(KeyboardType type, const KeyEvent& event) {
  return Typed(StoredNumber(type), event);
}

// The key at the US y position labelled z, as on a German keyboard.
KeyEvent GermanZ() {
  KeyEvent event = Down('y');
  event.letter_scan_code = Down('z').scan_code;
  event.letter_shift = false;
  return event;
}

TEST(LayoutLetters, TransliterationsTypeTheLetterJolaThePosition) {
  for (KeyboardType kbd_type : {KeyboardType::Acip, KeyboardType::Ewts}) {
    SCOPED_TRACE(RowOf(kbd_type).name);
    EXPECT_EQ(Typed(kbd_type, GermanZ()), Typed(kbd_type, Down('z')));
    EXPECT_NE(Typed(kbd_type, GermanZ()), Typed(kbd_type, Down('y')));
  }
  // JOLA, and any type beyond the table (types JOLA too), keep the position.
  for (int32_t kbd_type : {StoredNumber(KeyboardType::Jola), 7}) {
    SCOPED_TRACE(kbd_type);
    EXPECT_EQ(Typed(kbd_type, GermanZ()), Typed(kbd_type, Down('y')));
  }
  // A shifted letter key of the layout is read with the letter's own Shift.
  KeyEvent slash = Down('7');  // German Shift+7 is /
  slash.shift_down = true;
  slash.letter_scan_code = Down('/').scan_code;
  slash.letter_shift = false;
  EXPECT_EQ(Typed(KeyboardType::Ewts, slash), Typed(KeyboardType::Ewts, Down('/')));
}

// A German layout's AltGr layer: @ on Q, ~ on the + key (US =), \ on the
// sharp s key (US -); the letters of the plain and Shift layers as on a US
// keyboard.
int32_t GermanKeyOf(uint16_t c) {
  constexpr int32_t kAltGraph = 6 << 8;
  if (c == '@') return kAltGraph | 'Q';
  if (c == '~') return kAltGraph | 0xBB;
  if (c == '\\') return kAltGraph | 0xBD;
  const std::optional<KeyStroke> key = KeyForCharacter(c);
  return key ? static_cast<int32_t>(key->virtual_key | (key->shift ? 0x100 : 0)) : -1;
}

TEST(LayoutLetters, AltGraphTypesItsLetterForTransliterationsAndPassesForPositions) {
  varnex::LayoutLetters letters;
  BuildLayoutLetters(letters, GermanKeyOf);
  const auto with_alt_graph = [&](char key) {
    KeyEvent event = Down(key);
    event.control_down = true;  // AltGr is Control and Alt
    SetLetterOf(letters, &event, true);
    return event;
  };
  // EWTS @ is the head mark; ~M the candrabindu: typed through AltGr as
  // the US keys of @ and ~ type them.
  EXPECT_EQ(Typed(KeyboardType::Ewts, with_alt_graph('q')), Typed(KeyboardType::Ewts, Down('@')));
  EXPECT_EQ(Typed(KeyboardType::Acip, with_alt_graph('=')), Typed(KeyboardType::Acip, Down('~')));
  // A key that the AltGr layer leaves empty, and any key in JOLA, pass.
  for (const auto& [kbd_type, key] :
       {std::pair{KeyboardType::Ewts, 'w'}, std::pair{KeyboardType::Jola, 'q'}}) {
    ResetSyllableContext();
    TextHost host;
    host.settings.kbd_type = StoredNumber(kbd_type);
    EXPECT_EQ(host.Handle(with_alt_graph(key)), HookVerdict::PassOn) << key;
    EXPECT_TRUE(host.sent.empty()) << key;
  }
  // The plain layers are read as before.
  KeyEvent q = Down('q');
  SetLetterOf(letters, &q, false);
  EXPECT_EQ(Typed(KeyboardType::Ewts, q), Typed(KeyboardType::Ewts, Down('q')));
}

TEST(LayoutLetters, ACharacterNoUsKeyTypesPassesForTransliterationsOnly) {
  KeyEvent umlaut = Down('[');  // German: the key at the US [ position types u-umlaut
  umlaut.letter_scan_code = KeyEvent::kNoUsKey;
  ResetSyllableContext();
  TextHost host;
  host.settings.kbd_type = StoredNumber(KeyboardType::Ewts);
  EXPECT_EQ(host.Handle(umlaut), HookVerdict::PassOn);
  umlaut.kind = KeyEventKind::KeyUp;
  EXPECT_EQ(host.Handle(umlaut), HookVerdict::PassOn);
  EXPECT_TRUE(host.sent.empty());
  EXPECT_EQ(host.key_ups_replaced, 0);
  umlaut.kind = KeyEventKind::KeyDown;
  EXPECT_EQ(Typed(KeyboardType::Jola, umlaut), Typed(KeyboardType::Jola, Down('[')));
}

TEST(KeysThatAreNoText, MenuKeysPassAndKeepTheSyllableButTheActivationKeySwitches) {
  ResetSyllableContext();
  TextHost host;
  host.Handle(Down('k'));
  const std::string context = Hex(ContextText());
  ASSERT_FALSE(context.empty());
  for (KeyEvent event : {Down('o'), Down('\n')}) {  // a letter, and Enter, a reset key
    event.target = KeyEvent::Target::Menu;
    EXPECT_EQ(host.Handle(event), HookVerdict::PassOn);
    event.kind = KeyEventKind::KeyUp;
    EXPECT_EQ(host.Handle(event), HookVerdict::PassOn);
  }
  EXPECT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.key_ups_replaced, 0);
  EXPECT_EQ(Hex(ContextText()), context);
  KeyEvent scroll_lock{KeyEventKind::KeyDown, 145, 70, false, false};
  scroll_lock.target = KeyEvent::Target::Menu;
  EXPECT_EQ(host.Handle(scroll_lock), HookVerdict::PassOn);
  EXPECT_EQ(host.toggles, 1);
}

TEST(KeysThatAreNoText, ButtonKeysPassAndEndTheSyllable) {
  ResetSyllableContext();
  TextHost host;
  host.Handle(Down('k'));
  ASSERT_FALSE(ContextText().empty());
  KeyEvent space = Down(' ');
  space.target = KeyEvent::Target::Button;
  EXPECT_EQ(host.Handle(space), HookVerdict::PassOn);
  space.kind = KeyEventKind::KeyUp;
  EXPECT_EQ(host.Handle(space), HookVerdict::PassOn);
  EXPECT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.key_ups_replaced, 0);
  EXPECT_TRUE(ContextText().empty());
}

}  // namespace
