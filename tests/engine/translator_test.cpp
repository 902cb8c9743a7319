/*
 * Feeds hand-built key and mouse events to Handle and checks the verdict, the actions asked of the
 * host and the syllable context afterwards. The context and the ACIP state are global and outlive
 * a host, while settings, busy flag and recorded calls belong to one host. So one host can type a
 * syllable and another, with an empty record, receive the event under test. The last tests cover
 * the choice of activation key, a held key and the append routine.
 */
#include "engine/translator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/acip.h"
#include "typing.h"

using namespace varnex;

namespace {

using varnex::test::ContextText;
using varnex::test::Hex;

// Records every part of an action carried out, in order, and whether the
// busy flag was held for the ones that type.
class RecordingHost final : public ModelPlatform {
 public:
  std::vector<std::string> calls;

  void ToggleActivation() override { calls.push_back("ToggleActivation"); }
  // The count is the number of units to erase before the text, not the text's length: the first k
  // in ACIP is recorded as "SendText 0 0F40 0F84". The text ends at its zero unit.
  void SendText(uint32_t count, const uint16_t* text) override {
    std::u16string units;
    for (const uint16_t* u = text; *u; ++u) units.push_back(*u);
    // The flag has to be read during the call, because Handle clears it again before a test can
    // look. An entry that starts with "unguarded " matches none of the expected strings.
    calls.push_back(std::string(busy ? "" : "unguarded ") + "SendText " + std::to_string(count) +
                    (units.empty() ? "" : " ") + Hex(units));
  }
  void EraseBefore(uint32_t count) override {
    calls.push_back(std::string(busy ? "" : "unguarded ") + "EraseBefore " + std::to_string(count));
  }
  void ReplaceKeyUp() override { calls.push_back("ReplaceKeyUp"); }
};

constexpr uint32_t kVkScrollLock = 145, kVkNumLock = 144, kVkCapsLock = 20;
constexpr uint32_t kScanScrollLock = 70, kScanNumLock = 69;

// Shift comes from the character's own key. The lookup result is dereferenced unchecked, so c must
// be a character that has a key.
KeyEvent Key(KeyEventKind kind, char c, bool control = false) {
  const KeyStroke stroke = *KeyForCharacter(static_cast<unsigned char>(c));
  return {kind, stroke.virtual_key, stroke.scan_code, stroke.shift, control};
}
KeyEvent Down(char c, bool control = false) {
  return Key(KeyEventKind::KeyDown, c, control);
}
KeyEvent Up(char c) {
  return Key(KeyEventKind::KeyUp, c);
}
KeyEvent VirtualKeyDown(uint32_t vk, uint32_t scan, bool control = false) {
  return {KeyEventKind::KeyDown, vk, scan, false, control};
}

class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSyllableContext();
    ResetAcipState();
  }
  // Puts KA and a halanta into the context, as typed with JOLA.
  void TypeKaHalanta() {
    RecordingHost typing;
    typing.Handle(Down('k'));
    typing.Handle(Down('a'));
    // A failed ASSERT leaves only this helper; the calling test runs on. The context must be empty
    // on entry, or more than these two units would be found.
    ASSERT_EQ(Hex(ContextText()), "0F40 0F84");
  }
  RecordingHost host;
};

TEST_F(TranslatorTest, TranslatedKeyDownTypesUnderTheBusyFlag) {
  TypeKaHalanta();
  EXPECT_EQ(host.Handle(Down('k')), HookVerdict::EndChain);
  // The k stacks under the KA: one unit, the halanta 0F84, is erased and the subjoined 0F90 sent,
  // which turns 0F40 0F84 into 0F40 0F90.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"SendText 1 0F90"}));
  EXPECT_FALSE(host.busy);
  EXPECT_EQ(Hex(ContextText()), "0F40 0F90");
}

TEST_F(TranslatorTest, BypassPassesKeysUntouched) {
  TypeKaHalanta();
  host.settings.bypass = 1;
  EXPECT_EQ(host.Handle(Up('k')), HookVerdict::PassOn);
  EXPECT_EQ(host.Handle(Down('k')), HookVerdict::PassOn);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(ContextText(), u"");  // an English letter changed the text
}

// Every key after which the text or the caret may not be what the translator
// typed ends the syllable. Its pending mark (ACIP's open halanta after k) is
// erased before the key takes effect, except for the keys that undo typing,
// which would undo that erasure instead.
TEST_F(TranslatorTest, KeysThatMayChangeTheTextEndTheSyllable) {
  const auto alt = [](uint32_t vk, uint32_t scan) {
    return KeyEvent{KeyEventKind::SystemKeyDown, vk, scan, false, false};
  };
  const struct {
    const char* name;
    KeyEvent key;
    // True where the mark is erased: Handle then answers EndChain after EraseBefore 1, for the one
    // unit 0F84. False where the key passes on with no call. The context ends up empty either way.
    bool settles;
  } cases[] = {
      {"Escape", VirtualKeyDown(27, 1), true},
      {"F3", VirtualKeyDown(114, 61), true},
      {"F12", VirtualKeyDown(123, 88), true},
      {"Control+k", Down('k', true), true},
      {"Control+V", VirtualKeyDown('V', 47, true), true},
      {"Control+C", VirtualKeyDown('C', 46, true), true},
      {"Control+Home", VirtualKeyDown(36, 71, true), true},
      {"Control+Left", VirtualKeyDown(37, 75, true), true},
      {"Applications", VirtualKeyDown(93, 93), true},
      {"keypad 5", VirtualKeyDown(0x65, 76), true},
      {"Alt+Tab", alt(9, 15), true},
      {"Alt+F4", alt(115, 62), true},
      {"Alt+e", alt('E', 18), true},
      {"F10", alt(121, 68), true},
      {"Control+Z", VirtualKeyDown('Z', 44, true), false},
      {"Alt+Backspace", alt(8, 14), false},
      {"Control+Backspace", VirtualKeyDown(8, 14, true), false},
  };
  host.settings.kbd_type = StoredNumber(KeyboardType::Acip);
  for (const auto& c : cases) {
    ResetSyllableContext();
    ResetAcipState();
    RecordingHost typing;
    typing.settings.kbd_type = StoredNumber(KeyboardType::Acip);
    typing.Handle(Down('k'));
    ASSERT_EQ(Hex(ContextText()), "0F40 0F84");
    host.calls.clear();
    EXPECT_EQ(host.Handle(c.key), c.settles ? HookVerdict::EndChain : HookVerdict::PassOn)
        << c.name;
    EXPECT_EQ(host.calls,
              c.settles ? (std::vector<std::string>{"EraseBefore 1"}) : std::vector<std::string>{})
        << c.name;
    EXPECT_EQ(ContextText(), u"") << c.name;
  }
}

TEST_F(TranslatorTest, SpaceBarIsTranslatedWhenTibetanAndResetsWhenEnglish) {
  RecordingHost typing;
  typing.Handle(Down('g'));
  EXPECT_EQ(host.Handle(Down(' ')), HookVerdict::EndChain);
  // The tsheg 0F0B joins the context behind 0F42 instead of clearing it. With bypass on, the same
  // key passes through and empties the context.
  EXPECT_EQ(Hex(ContextText()), "0F42 0F0B");
  host.settings.bypass = 1;
  EXPECT_EQ(host.Handle(Down(' ')), HookVerdict::PassOn);
  EXPECT_EQ(ContextText(), u"");
}

TEST_F(TranslatorTest, NavigationKeysEndTheSyllableInBothModes) {
  struct Key {
    uint32_t vk, scan;
  };
  // Enter, Tab, Backspace, Delete, the arrows, Home, End, Page Up, Page Down.
  const Key keys[] = {{13, 28}, {9, 15},  {8, 14},  {46, 83}, {37, 75}, {38, 72},
                      {39, 77}, {40, 80}, {36, 71}, {35, 79}, {33, 73}, {34, 81}};
  for (int32_t bypass : {0, 1}) {
    for (const Key& key : keys) {
      // The halanta typed with the a key in JOLA is not a pending mark, so ending the syllable
      // erases nothing and the key passes on. Each round must leave the context empty for the next
      // call here.
      TypeKaHalanta();
      // Insert leaves the syllable but ends its history: Backspace then has
      // no key to undo and erases as always.
      RecordingHost insert;
      EXPECT_EQ(insert.Handle(VirtualKeyDown(45, 82)), HookVerdict::PassOn);
      host.settings.bypass = bypass;
      EXPECT_EQ(host.Handle(VirtualKeyDown(key.vk, key.scan)), HookVerdict::PassOn);
      EXPECT_EQ(ContextText(), u"") << "vk " << key.vk << " bypass " << bypass;
    }
  }
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(TranslatorTest, ModifiersInsertAndLockKeysKeepTheSyllable) {
  TypeKaHalanta();
  // Insert, Shift, Control, Alt alone, the two lock keys that are not
  // selected and an unassigned key.
  const KeyEvent keys[] = {VirtualKeyDown(45, 82),
                           VirtualKeyDown(0x97, 0),
                           VirtualKeyDown(16, 42),
                           VirtualKeyDown(17, 29, true),
                           {KeyEventKind::SystemKeyDown, 18, 56, false, false},
                           VirtualKeyDown(kVkNumLock, kScanNumLock),
                           VirtualKeyDown(kVkCapsLock, kScanCapsLock)};
  // One host takes all the keys in turn, so a key that ended the syllable shows only in the
  // context check at the end, which does not tell which key it was.
  for (const KeyEvent& key : keys) {
    EXPECT_EQ(host.Handle(key), HookVerdict::PassOn) << key.virtual_key;
  }
  KeyEvent right_click{KeyEventKind::Other, 2, 0, false, false};
  EXPECT_EQ(host.Handle(right_click), HookVerdict::PassOn);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(Hex(ContextText()), "0F40 0F84");
}

TEST_F(TranslatorTest, SelectedActivationKeyTogglesBeforeAnythingElse) {
  TypeKaHalanta();
  // Neither the busy flag, a held Control nor bypass stops the toggle. The recording host does not
  // change bypass when toggled, so the loop sets it by hand.
  host.busy = true;
  const KeyEvent scroll = VirtualKeyDown(kVkScrollLock, kScanScrollLock, true);
  for (int32_t bypass : {0, 1}) {
    host.settings.bypass = bypass;
    EXPECT_EQ(host.Handle(scroll), HookVerdict::PassOn);
  }
  EXPECT_EQ(host.calls, (std::vector<std::string>{"ToggleActivation", "ToggleActivation"}));
  EXPECT_EQ(Hex(ContextText()), "0F40 0F84");

  host.calls.clear();
  // Selector 2 picks Caps Lock. Of the three events that follow, only its key down toggles: Scroll
  // Lock is no longer selected, and a key up does not count.
  host.settings.activation_key = 2;
  EXPECT_EQ(host.Handle(VirtualKeyDown(kVkCapsLock, kScanCapsLock)), HookVerdict::PassOn);
  EXPECT_EQ(host.Handle(scroll), HookVerdict::PassOn);
  KeyEvent caps_up{KeyEventKind::KeyUp, kVkCapsLock, kScanCapsLock, false, false};
  EXPECT_EQ(host.Handle(caps_up), HookVerdict::PassOn);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"ToggleActivation"}));
}

TEST_F(TranslatorTest, BusyFlagLeavesTheKeyAlone) {
  TypeKaHalanta();
  host.busy = true;
  // A key down that arrives while the flag is held is swallowed, with no action and no change to
  // the context. Handle also leaves the flag set, as it did not set it itself.
  EXPECT_EQ(host.Handle(Down('k')), HookVerdict::EndChain);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(host.busy);
  EXPECT_EQ(Hex(ContextText()), "0F40 0F84");
}

TEST_F(TranslatorTest, TranslatedKeyUpIsReplacedEvenWhileBusy) {
  for (bool busy : {false, true}) {
    host.busy = busy;
    // The busy flag holds back key downs only. No key down came before this key up, so the
    // replacement does not depend on one.
    EXPECT_EQ(host.Handle(Up('k')), HookVerdict::EndChain);
  }
  EXPECT_EQ(host.calls, (std::vector<std::string>{"ReplaceKeyUp", "ReplaceKeyUp"}));
}

TEST_F(TranslatorTest, LeftClicksEndTheSyllable) {
  for (KeyEventKind kind : {KeyEventKind::LeftButtonDown, KeyEventKind::LeftButtonDoubleClick}) {
    TypeKaHalanta();
    KeyEvent click{kind, 1, 0, false, false};
    EXPECT_EQ(host.Handle(click), HookVerdict::PassOn);
    EXPECT_EQ(ContextText(), u"");
  }
}

TEST_F(TranslatorTest, KeyboardTypeSelectsTheComposer) {
  const struct {
    // Types other than 0, 1 and 2 behave like 0: for -7 and 3 the i sends 0F72 alone, without the
    // 0F68 that type 2 puts before it.
    int32_t kbd_type;
    char key;
    const char* sent;
  } cases[] = {{0, 'k', "SendText 0 0F40"},      {1, 'k', "SendText 0 0F40 0F84"},
               {2, 'i', "SendText 0 0F68 0F72"},  // EWTS: the vowel alone sits on LETTER A
               {0, 'i', "SendText 0 0F72"},      {-7, 'i', "SendText 0 0F72"},
               {3, 'i', "SendText 0 0F72"}};
  for (const auto& c : cases) {
    ResetSyllableContext();
    host.calls.clear();
    host.settings.kbd_type = c.kbd_type;
    host.Handle(Down(c.key));
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0], c.sent) << "type " << c.kbd_type;
  }
}

TEST_F(TranslatorTest, KeyThatComposesNothingStillSendsOnce) {
  host.settings.kbd_type = StoredNumber(KeyboardType::Acip);
  EXPECT_EQ(host.Handle(Down('x')), HookVerdict::EndChain);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"SendText 0"}));
}

TEST(IsActivationKeyTest, OnlyTheSelectedLockKey) {
  const uint32_t keys[] = {kVkScrollLock, kVkNumLock, kVkCapsLock, 0, 65};
  for (int32_t selector : {-1, 0, 1, 2, 3}) {
    for (int i = 0; i < 5; ++i) {
      // The first three keys stand in the order of selectors 0, 1 and 2. The i < 3 is for selector
      // 3, which equals the index of virtual key 0 but selects nothing.
      EXPECT_EQ(IsActivationKey(keys[i], selector), i == selector && i < 3)
          << "vk " << keys[i] << " selector " << selector;
    }
  }
}

// The k key held down: 300 repeats without a syllable boundary. After every
// key the context fits its capacity and is the end of what the editor then
// shows; once full it drops its oldest units, and the last key still
// composes against it (JOLA and EWTS add KA; ACIP erases the open halanta and
// puts a subjoined KA and a new halanta in its place).
TEST(HeldKeyTest, ContextStaysWithinItsCapacity) {
  const std::pair<KeyboardType, const char*> layouts[] = {{KeyboardType::Jola, "0 0F40"},
                                                          {KeyboardType::Acip, "1 0F90 0F84"},
                                                          {KeyboardType::Ewts, "0 0F40"}};
  const KeyStroke k = *KeyForCharacter(U'k');
  for (const auto& [kbd_type, last_key] : layouts) {
    SCOPED_TRACE(RowOf(kbd_type).name);
    Typist typist(kbd_type);
    const std::u16string& text = typist.host().text;
    TraceStep step;
    // Until the context is full each repeat adds one unit to it, in ACIP by erasing one and
    // sending two. The repeats therefore have to grow with kContextMaxText, or the size check
    // after the loop fails.
    for (int repeat = 0; repeat < 300; ++repeat) {
      step = typist.Press(k, "k");
      ASSERT_LE(step.context.size(), kContextMaxText) << "repeat " << repeat;
      ASSERT_GE(text.size(), step.context.size()) << "repeat " << repeat;
      ASSERT_EQ(Hex(text.substr(text.size() - step.context.size())), Hex(step.context))
          << "repeat " << repeat;
    }
    EXPECT_EQ(ContextText().size(), kContextMaxText);
    EXPECT_EQ(SyllableContext[kContextMaxText], 0);
    const std::string brief = varnex::test::Brief(step);
    // Brief puts the context after " | "; cutting there leaves the backspaces and the output, such
    // as "1 0F90 0F84".
    EXPECT_EQ(brief.substr(0, brief.find(" | ")), last_key);
  }
}

TEST(AppendToContextTest, DropsTheOldestUnitsWhenFull) {
  uint16_t buffer[kContextCapacity + 1];
  for (uint32_t i = 0; i < kContextMaxText; ++i) buffer[i] = static_cast<uint16_t>(0x100 + i);
  buffer[kContextMaxText] = 0;
  buffer[kContextCapacity] = 0xBEEF;  // guard beyond the capacity
  const uint16_t text[] = {0x0F40, 0x0F84, 0};
  AppendToContext(buffer, text);
  // Two units joined a full buffer, so 0x100 and 0x101 are dropped and the rest moves down by two:
  // the last old unit goes from index kContextMaxText - 1 to kContextMaxText - 3.
  EXPECT_EQ(buffer[0], 0x102);
  EXPECT_EQ(buffer[kContextMaxText - 3], 0x100 + kContextMaxText - 1);
  EXPECT_EQ(buffer[kContextMaxText - 2], 0x0F40);
  EXPECT_EQ(buffer[kContextMaxText - 1], 0x0F84);
  EXPECT_EQ(buffer[kContextMaxText], 0);
  EXPECT_EQ(buffer[kContextCapacity], 0xBEEF);
}

}  // namespace
