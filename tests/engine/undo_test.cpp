// Corrections as typists make them: Backspace steps back inside the
// syllable, and a syllable that ends leaves no provisional mark. Keys are
// written as text: "\b" is a Backspace press, "\n" the Enter key.
#include "engine/undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "typing.h"

using namespace varnex;
using varnex::test::ContextText;
using varnex::test::Hex;
using varnex::test::Widen;

namespace {

// Types keys into a fresh editor; returns what the editor then shows.
std::string Typed(KeyboardType kbd_type, std::string_view keys) {
  Typist typist(kbd_type);
  EXPECT_FALSE(typist.Type(Widen(keys), nullptr)) << keys;
  return Hex(typist.host().text);
}

struct Case {
  KeyboardType kbd_type;
  const char* keys;
  const char* text;     // the editor's text afterwards
  const char* context;  // the syllable afterwards
};

// Types each case's keys into a fresh editor model and checks its text and
// the syllable afterwards.
template <size_t N>
void ExpectCases(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(RowOf(c.kbd_type).name) + " \"" + c.keys + "\"");
    EXPECT_EQ(Typed(c.kbd_type, c.keys), c.text);
    EXPECT_EQ(Hex(ContextText()), c.context);
  }
}

TEST(UndoTest, BackspaceUndoesTheLastKeyOfTheSyllable) {
  const Case cases[] = {
      // JOLA: the aspirate goes, the halanta waits again, and stacks the k.
      {KeyboardType::Jola, "gah\b", "0F42 0F84", "0F42 0F84"},
      {KeyboardType::Jola, "gah\bk", "0F42 0F90", "0F42 0F90"},
      {KeyboardType::Jola, "ee\b", "0F7A", "0F7A"},
      {KeyboardType::Jola, "k \b", "0F40", "0F40"},  // the tsheg that ended the syllable
      // ACIP: the restacked "ny" goes back to the stacked n, halanta and all.
      {KeyboardType::Acip, "rny\b", "0F62 0FA3 0F84", "0F62 0FA3 0F84"},
      {KeyboardType::Acip, "rny\ba", "0F62 0FA3", "0F62 0FA3"},
      {KeyboardType::Acip, "ka\b", "0F40 0F84", "0F40 0F84"},  // the halanta comes back
      {KeyboardType::Acip, "ka\bh", "0F41 0F84",
       "0F41 0F84"},                                   // and the token grows as if typed whole
      {KeyboardType::Acip, "//\b/", "0F3C 0F3D", ""},  // the bracket toggle goes back too
      // EWTS: the vowel that stacked the letters goes; they stack again.
      {KeyboardType::Ewts, "rgya\b", "0F62 0F42 0F61", "0F62 0F42 0F61"},
      {KeyboardType::Ewts, "rgya\ba", "0F62 0F92 0FB1", "0F62 0F92 0FB1"},
      {KeyboardType::Ewts, "rgyu\ba", "0F62 0F92 0FB1", "0F62 0F92 0FB1"},
      {KeyboardType::Ewts, "bsgrub\b\bu", "0F56 0F66 0F92 0FB2 0F74", "0F56 0F66 0F92 0FB2 0F74"},
      // Back to the start of the syllable, then Backspace erases as always.
      {KeyboardType::Jola, "ka\b\b", "", ""},
      {KeyboardType::Jola, "ka\b\b\b", "", ""},
      {KeyboardType::Ewts, "ka\b\b\b", "", ""},
      // A reset key between: the syllable before it is out of reach.
      {KeyboardType::Jola, "ka\ng\b\b", "0F40 0F84", ""},
      {KeyboardType::Acip, "ka\ng\b\b", "0F40", ""},
      {KeyboardType::Ewts, "ka\nk\b\b", "0F40", ""},
  };
  ExpectCases(cases);
}

// Each undo returns exactly the screen before the key it undoes, as far back
// as the history reaches (at least kMinUndoKeys keys); past it, Backspace
// erases one unit and ends the syllable.
TEST(UndoTest, BackspaceWalksBackThroughTheHistory) {
  const std::pair<KeyboardType, std::string> layouts[] = {
      {KeyboardType::Jola, "bsgrubs.kyi.ekhaaHrgyal"},
      {KeyboardType::Acip, "bsgrubs kyi mkha' rgyal "},
      {KeyboardType::Ewts, "bsgrubs kyi mkha' rgyal "}};
  for (const auto& [kbd_type, line] : layouts) {
    SCOPED_TRACE(RowOf(kbd_type).name);
    std::string keys;  // longer than the history
    for (int i = 0; i < 6; ++i) keys += line;
    Typist typist(kbd_type);
    std::vector<std::u16string> screens;
    for (char key : keys) {
      screens.push_back(typist.host().text);
      ASSERT_FALSE(typist.Type(Widen(std::string(1, key)), nullptr));
    }
    size_t undone = 0;
    while (!screens.empty()) {
      typist.Type(U"\b", nullptr);
      if (typist.host().text != screens.back()) break;
      screens.pop_back();
      ++undone;
    }
    EXPECT_GE(undone, kMinUndoKeys);
    // Past the history: the last Backspace erased one unit and ended the
    // syllable.
    ASSERT_GT(keys.size(), kUndoRingKeys);
    EXPECT_LE(undone, kUndoRingKeys);
    EXPECT_EQ(ContextText(), u"");
  }
}

TEST(UndoTest, KeysThatMayChangeTheTextEndTheHistory) {
  // Escape, F1, Insert, Control+V.
  const KeyEvent keys[] = {{KeyEventKind::KeyDown, 27, 1, false, false},
                           {KeyEventKind::KeyDown, 112, 59, false, false},
                           {KeyEventKind::KeyDown, 45, 82, false, false},
                           {KeyEventKind::KeyDown, 'V', 47, false, true}};
  for (const KeyEvent& key : keys) {
    Typist typist(KeyboardType::Jola);
    typist.Type(U"gah", nullptr);
    EXPECT_EQ(typist.host().Handle(key), HookVerdict::PassOn);
    typist.Type(U"\b", nullptr);
    EXPECT_EQ(Hex(typist.host().text), "") << key.virtual_key;  // Backspace erased GHA itself
    EXPECT_EQ(ContextText(), u"");
  }
  // Shift pressed on its own between keys keeps it.
  Typist typist(KeyboardType::Jola);
  typist.Type(U"gah", nullptr);
  typist.Press({16, 42, false}, "Shift");
  typist.Type(U"\b", nullptr);
  EXPECT_EQ(Hex(typist.host().text), "0F42 0F84");
}

// The ends of a syllable: what is left is what a settling key would leave.
TEST(ProvisionalMarkTest, EndingASyllableErasesOnlyPendingMarks) {
  const Case cases[] = {
      {KeyboardType::Acip, "bkra shis\n", "0F56 0F90 0FB2 0F0B 0F64 0F72 0F66 000A", ""},
      {KeyboardType::Acip, "'\n", "0F60 000A", ""},
      {KeyboardType::Acip, "kh\n", "0F41 000A", ""},
      // The typist's own halanta: the backslash in ACIP, the a key in JOLA.
      {KeyboardType::Acip, "k\\\n", "0F40 0F84 000A", ""},
      {KeyboardType::Jola, "ka\n", "0F40 0F84 000A", ""},
      {KeyboardType::Ewts, "k?\n", "0F40 0F84 000A", ""},
      // Backspace erases the halanta itself when there is no key to undo.
      {KeyboardType::Acip, "ka\b\b\b", "", ""},
  };
  ExpectCases(cases);
}

TEST(ProvisionalMarkTest, ArrowsClicksAndSwitchingOffEraseTheOpenHalanta) {
  {
    Typist typist(KeyboardType::Acip);
    typist.Type(U"ka", nullptr);
    typist.Type(U"k", nullptr);
    const TraceStep right = typist.Press({39, 77, false}, "Right");
    EXPECT_EQ(right.backspaces, 1u);
    EXPECT_EQ(Hex(typist.host().text), "0F40 0F40");
  }
  {
    Typist typist(KeyboardType::Acip);
    typist.Type(U"k", nullptr);
    EXPECT_EQ(typist.host().Handle({KeyEventKind::LeftButtonDown, 1, 0, false, false}),
              HookVerdict::EndChain);
    EXPECT_EQ(Hex(typist.host().text), "0F40");
    EXPECT_EQ(ContextText(), u"");
  }
  {
    Typist typist(KeyboardType::Acip);
    typist.Type(U"k", nullptr);
    const TraceStep off = typist.PressActivationKey();
    EXPECT_EQ(off.backspaces, 1u);
    EXPECT_EQ(typist.host().settings.bypass, 1);
    EXPECT_EQ(Hex(typist.host().text), "0F40");
    EXPECT_EQ(ContextText(), u"");
    // English typing leaves the text alone, and switching on erases nothing.
    typist.Type(U"k\n", nullptr);
    const TraceStep on = typist.PressActivationKey();
    EXPECT_EQ(on.backspaces, 0u);
    EXPECT_EQ(Hex(typist.host().text), "0F40 006B 000A");
  }
}

}  // namespace
