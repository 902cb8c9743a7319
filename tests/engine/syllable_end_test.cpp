// Where a syllable ends although no key of it says so: the focus moved to
// another window, the layout changed, or the window did not take what was
// typed. Nothing the typist did not type is erased.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/acip.h"
#include "engine/ewts.h"
#include "engine/syllable_screen.h"
#include "engine/translator.h"
#include "typing.h"

using namespace varnex;
using varnex::test::Hex;

namespace {

// A text field with its caret at the end that may refuse units: beyond a
// length limit, or those of a range it filters out. It answers where its
// caret stands, as an Edit control answers EM_GETSEL.
class FieldHost final : public ModelPlatform {
 public:
  std::u16string text;
  size_t limit = 1000;
  char16_t refused_first = 1, refused_last = 0;  // an empty range
  std::vector<std::string> calls;

  void SyllableBegins(uintptr_t window) override {
    calls.push_back("begins " + std::to_string(window));
    screen_.Begin(static_cast<uint32_t>(text.size()));
  }
  bool ScreenHoldsSyllable() override { return screen_.Holds(static_cast<uint32_t>(text.size())); }
  void SendText(uint32_t count, const uint16_t* units) override {
    std::string call = "send " + std::to_string(count);
    for (uint32_t i = 0; i < count && !text.empty(); ++i) text.pop_back();
    uint32_t typed = 0;
    for (const uint16_t* u = units; *u != 0; ++u, ++typed) {
      call += " " + Hex(std::u16string(1, static_cast<char16_t>(*u)));
      const bool refused = *u >= refused_first && *u <= refused_last;
      if (!refused && text.size() < limit) text.push_back(static_cast<char16_t>(*u));
    }
    screen_.Typed(count, typed);
    calls.push_back(call);
  }
  void EraseBefore(uint32_t count) override {
    calls.push_back("erase before " + std::to_string(count));
    for (uint32_t i = 0; i < count && !text.empty(); ++i) text.pop_back();
  }

  // Presses and releases the key of each character in window.
  void Type(std::string_view keys, uintptr_t window = 0) {
    for (char c : keys) {
      const KeyStroke stroke = *KeyForCharacter(static_cast<unsigned char>(c));
      KeyEvent event{KeyEventKind::KeyDown, stroke.virtual_key, stroke.scan_code, stroke.shift,
                     false};
      event.window = window;
      Handle(event);
      event.kind = KeyEventKind::KeyUp;
      Handle(event);
    }
  }

 private:
  SyllableScreen screen_;
};

class SyllableEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSyllableContext();
    ResetAcipState();
    ResetEwtsState();
  }
};

// The field keeps what it took, and the keys after a refusal type as if the
// syllable began there.
TEST_F(SyllableEndTest, AWindowThatRefusedUnitsKeepsWhatItTook) {
  const struct {
    const char* name;
    KeyboardType kbd_type;
    const char* keys;
    size_t limit;
    char16_t refused_first, refused_last;
    std::u16string expected;
  } cases[] = {
      // A field of three units takes BA SA GA; `u` would recompose GA RA.
      {"limited EWTS", KeyboardType::Ewts, "bsgrub", 3, 1, 0, u"\u0F56\u0F66\u0F42"},
      // A field that filters the signs U+0F71 to U+0F87 refused the open
      // halanta after KA: `a` must not erase KA in its place.
      {"filtering ACIP", KeyboardType::Acip, "ka", 1000, 0x0F71, 0x0F87, u"\u0F40\u0F68"},
      {"limited JOLA", KeyboardType::Jola, "gH", 0, 1, 0, u""},
      // A field that takes everything: the usual text.
      {"open EWTS", KeyboardType::Ewts, "bsgrub", 1000, 1, 0,
       u"\u0F56\u0F66\u0F92\u0FB2\u0F74\u0F56"},
  };
  for (const auto& c : cases) {
    SetUp();
    FieldHost field;
    field.settings.kbd_type = StoredNumber(c.kbd_type);
    field.limit = c.limit;
    field.refused_first = c.refused_first;
    field.refused_last = c.refused_last;
    field.Type(c.keys);
    EXPECT_EQ(Hex(field.text), Hex(c.expected)) << c.name;
  }
}

TEST_F(SyllableEndTest, AKeyForAnotherWindowBeginsASyllableThere) {
  FieldHost host;
  host.settings.kbd_type = StoredNumber(KeyboardType::Acip);
  host.Type("k", 1);
  host.Type("h", 2);  // KHA were it the same window
  EXPECT_EQ(host.calls, (std::vector<std::string>{"begins 1", "send 0 0F40 0F84", "begins 2",
                                                  "send 0 0F67 0F84"}));
  // Back in the first window the syllable of the second is not erased there.
  host.calls.clear();
  host.Type("a", 1);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"begins 1", "send 0 0F68 0F84"}));
}

TEST_F(SyllableEndTest, AChangedLayoutSettlesWithTheComposerThatTyped) {
  // ACIP `k`, EWTS chosen in the manager, then a click: the open halanta is
  // ACIP's, and ACIP says it is pending.
  FieldHost host;
  host.settings.kbd_type = StoredNumber(KeyboardType::Acip);
  host.Type("k");
  host.settings.kbd_type = StoredNumber(KeyboardType::Ewts);
  const KeyEvent click{KeyEventKind::LeftButtonDown, 1, 0, false, false};
  EXPECT_EQ(host.Handle(click), HookVerdict::EndChain);
  EXPECT_EQ(host.calls.back(), "erase before 1");
  EXPECT_EQ(Hex(host.text), "0F40");

  // Or a key of the new layout: the mark goes in front of its text.
  SetUp();
  FieldHost typed;
  typed.settings.kbd_type = StoredNumber(KeyboardType::Acip);
  typed.Type("k");
  typed.settings.kbd_type = StoredNumber(KeyboardType::Ewts);
  typed.Type("k");
  EXPECT_EQ(typed.calls.back(), "send 1 0F40");
  EXPECT_EQ(Hex(typed.text), "0F40 0F40");
  // The new syllable recomposes as usual: the settled mark lay before it.
  typed.Type("h");
  EXPECT_EQ(typed.calls.back(), "send 1 0F41");
  EXPECT_EQ(Hex(typed.text), "0F40 0F41");
}

TEST(SyllableScreenTest, OnlyFewerPositionsThanUnitsIsEvidence) {
  SyllableScreen screen;
  EXPECT_TRUE(screen.Holds(0));  // nothing asked yet
  screen.Begin(10);
  screen.Typed(0, 2);
  screen.Typed(1, 3);  // four units on screen
  EXPECT_TRUE(screen.Holds(14));
  EXPECT_TRUE(screen.Holds(22));  // byte positions: three per unit
  EXPECT_FALSE(screen.Holds(13));
  EXPECT_FALSE(screen.Holds(9));  // the caret went before the syllable
  EXPECT_TRUE(screen.Holds(SyllableScreen::kUnknown));
  // A mark before the start erased in front of the first key.
  screen.Begin(10);
  screen.Typed(1, 1);
  EXPECT_TRUE(screen.Holds(10));
  EXPECT_FALSE(screen.Holds(9));
  screen.Begin(SyllableScreen::kUnknown);
  EXPECT_TRUE(screen.Holds(0));
}

}  // namespace
