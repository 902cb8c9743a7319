// The manager's texts: window titles, key-button captions (with the engine's
// real composers), menu checks, the notification tip and the title match.
#include "manager/keyboard_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/acip.h"
#include "engine/ewts.h"
#include "engine/jola.h"
#include "engine/keyboard_types.h"
#include "engine/keytable.h"
#include "engine/tcrc.h"

using namespace varnex;

namespace {

// Copies up to the first zero unit, so the array must be terminated. The engine and manager hand
// out uint16_t units, while the expected texts are char16_t literals; this turns the first into
// something the second can be compared with.
std::u16string FromUnits(const uint16_t* units) {
  std::u16string text;
  for (; *units != 0; ++units) text.push_back(static_cast<char16_t>(*units));
  return text;
}

// Runs BuildTitle on a buffer of kTitleUnits and also checks its return value in passing: it has
// to be the number of units before the terminator, the terminator not counted.
std::u16string Title(int32_t bypass, int32_t kbd_type, int32_t key, int32_t view) {
  uint16_t title[kTitleUnits];
  const size_t length = BuildTitle(bypass, kbd_type, key, view, title);
  std::u16string text = FromUnits(title);
  EXPECT_EQ(length, text.size());
  return text;
}

TEST(Title, FullTextsOfTheCommonStates) {
  const std::u16string tibetan =
      u"Keyboard : Tibetan - JOLA (Normal)    Activation Key : Scroll Lock";
  EXPECT_EQ(Title(0, 0, 0, kNormalView), tibetan);
  // 11 units for "Keyboard : ", 14 for "Tibetan - JOLA", 9 for " (Normal)", 21 for the Activation
  // Key part with its four leading spaces and 11 for "Scroll Lock" make 66. Pinning the sum
  // catches a lost or doubled space in the literal itself.
  EXPECT_EQ(tibetan.size(), 66u);
  EXPECT_EQ(Title(1, 0, 0, kNormalView),
            u"Keyboard : English (Normal)    Activation Key : Scroll Lock");
  EXPECT_EQ(Title(0, 1, 2, kShiftView),
            u"Keyboard : Tibetan - ACIP (Shift)    Activation Key : Caps Lock");
  EXPECT_EQ(Title(0, 2, 1, kNormalView),
            u"Keyboard : Tibetan - EWTS (Normal)    Activation Key : Num Lock");
  EXPECT_EQ(Title(0, 3, 0, kNormalView),
            u"Keyboard : Tibetan - TCRC (Normal)    Activation Key : Scroll Lock");
  // No layout name: two spaces before the view; no key name: ends with " : ".
  EXPECT_EQ(Title(0, 4, 7, kNormalView), u"Keyboard : Tibetan -  (Normal)    Activation Key : ");
}

TEST(Title, EveryCombinationOfModeLayoutViewAndKey) {
  struct Mode {
    int32_t bypass;
    int32_t kbd_type;
    const char16_t* text;
  };
  // A nonzero bypass, negative ones included, gives English whatever the layout is, so {-1, 9} is
  // still plain English. With bypass 0 an unknown layout keeps "Tibetan - " and leaves the name
  // out.
  const Mode modes[] = {
      {1, 0, u"English"},        {1, 1, u"English"},        {1, 2, u"English"},
      {-1, 9, u"English"},       {0, 0, u"Tibetan - JOLA"}, {0, 1, u"Tibetan - ACIP"},
      {0, 2, u"Tibetan - EWTS"}, {0, 3, u"Tibetan - TCRC"}, {0, 4, u"Tibetan - "},
      {0, -1, u"Tibetan - "},    {0, 1000, u"Tibetan - "},
  };
  const std::pair<int32_t, const char16_t*> keys[] = {
      {0, u"Scroll Lock"}, {1, u"Num Lock"}, {2, u"Caps Lock"}, {3, u""}, {-1, u""}};
  // Only kNormalView reads as Normal; 5 shows that another value falls to Shift rather than to an
  // empty view.
  const std::pair<int32_t, const char16_t*> views[] = {
      {kNormalView, u" (Normal)"}, {kShiftView, u" (Shift)"}, {5, u" (Shift)"}};
  for (const Mode& mode : modes) {
    for (const auto& [key, key_name] : keys) {
      for (const auto& [view, view_name] : views) {
        // The text is put together from independent parts, so the 11 modes, 5 keys and 3 views
        // (165 titles) prove that no part changes the wording or the spacing of another.
        const std::u16string expected = std::u16string(u"Keyboard : ") + mode.text + view_name +
                                        u"    Activation Key : " + key_name;
        EXPECT_EQ(Title(mode.bypass, mode.kbd_type, key, view), expected)
            << "bypass " << mode.bypass << " type " << mode.kbd_type << " key " << key << " view "
            << view;
      }
    }
  }
}

TEST(Title, StartsWithKeyboardIsCaseSensitiveOnEightUnits) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"Keyboard", true},           {u"Keyboard : English (Normal)", true},
      {u"Keyboards", true},          {u"keyboard", false},
      {u"keyboard settings", false}, {u"KEYBOARD", false},
      {u"Keyboar", false},           {u"", false},
      {u" Keyboard", false},
  };
  for (const auto& [text, expected] : cases) {
    std::u16string title(text);
    // The title is copied unit by unit because char16_t and uint16_t are distinct types and their
    // pointers do not convert. The length is passed separately, which is how the seven units of
    // "Keyboar" can be told from the eight that are needed.
    std::basic_string<uint16_t> units(title.begin(), title.end());
    EXPECT_EQ(StartsWithKeyboard(units.c_str(), units.size()), expected)
        << std::string(title.begin(), title.end());
  }
}

using Captions = std::map<int, std::u16string>;

// The callback BuildKeyLabels calls for a button's caption; the void pointer must be the Captions
// map passed along with it. A button that gets no call stays out of the map, and the tests rely on
// that when they count entries or expect an empty map.
void Collect(void* captions, int button, const uint16_t* caption) {
  (*static_cast<Captions*>(captions))[button] = FromUnits(caption);
}

Captions Labels(int32_t bypass, int32_t kbd_type, int32_t view, int32_t tibetan_digits = 0) {
  Captions captions;
  const LabelSources sources = {{ConvertToJola, ConvertToAcip, ConvertToEwts, ConvertToTcrc},
                                KeyToAscii};
  BuildKeyLabels(bypass, kbd_type, view, sources, Collect, &captions, tibetan_digits);
  return captions;
}

class KeyLabels : public ::testing::Test {
 protected:
  // The composers keep state between calls, so each test starts from a reset. Without it, captions
  // would depend on which tests ran before in the same process: after the five Normal ACIP
  // labellings of the slash test, for example, the next one would show the second bracket.
  void SetUp() override {
    ResetAcipState();
    ResetEwtsState();
  }
};

// The buttons of scan codes 14, 15, 28, 29 and 42 (BS, TAB, Enter, both
// Shifts): no key of their own, no caption in any mode.
constexpr int kButtonsWithoutKey[] = {1123, 1124, 1137, 1138, 1151};

// Every key button's caption in Tibetan mode: JOLA Normal and Shift, ACIP
// Normal and Shift (the slash key's ACIP caption alternates; it shows the
// first bracket here). "." stands before a combining mark; " " is a key
// that types nothing in that layout.
struct KeyCaptions {
  // The scan code plus 1109: the q key has scan code 16 and button 1125.
  int button;
  const char16_t* jola;
  const char16_t* jola_shift;
  const char16_t* acip;
  const char16_t* acip_shift;
};
// The 47 rows leave out just the buttons of kButtonsWithoutKey. The dot depends on the first unit
// alone: ACIP's k is U+0F40 U+0F84 and gets none although it ends in a mark, while JOLA's shifted
// 4, which is U+0F39 by itself, does. U+0F38 and U+0F7F stand without a dot because
// IsCombiningMark does not count them.
constexpr KeyCaptions kTibetanCaptions[] = {
    {1111, u"1", u"\u0F11", u"1", u"!"},
    {1112, u"2", u"\u0F04", u"2", u"@"},
    {1113, u"3", u" ", u"3", u"\u0F04\u0F05\u0F05"},
    {1114, u"4", u".\u0F39", u"4", u"$"},
    {1115, u"5", u"%", u"5", u".\u0F35"},
    {1116, u"6", u"\u0FBE", u"6", u"\u0F38"},
    {1117, u"7", u"\u0F3C", u"7", u"\u0F85"},
    {1118, u"8", u"\u0F3D", u"8", u"\u0F04\u0F05"},
    {1119, u"9", u"(", u"9", u"("},
    {1120, u"0", u")", u"0", u")"},
    {1121, u"-", u".\u0F80", u" ", u"_"},
    {1122, u".\u0F83", u".\u0F7E", u"=", u" "},
    {1125, u"\u0F4A", u"\u0F4B", u" ", u" "},
    {1126, u"\u0F5D", u".\u0FAD", u"\u0F5D\u0F84", u" "},
    {1127, u".\u0F7A", u".\u0FBA", u".\u0F7A", u" "},
    {1128, u"\u0F62", u".\u0FBC", u"\u0F62\u0F84", u" "},
    {1129, u"\u0F4F", u"\u0F50", u"\u0F4F\u0F84", u"\u0F4A\u0F84"},
    {1130, u"\u0F61", u".\u0FBB", u"\u0F61\u0F84", u" "},
    {1131, u".\u0F74", u",", u".\u0F74", u" "},
    {1132, u".\u0F72", u"\u00D4", u".\u0F72", u".\u0F80"},
    {1133, u".\u0F7C", u"\u00D5", u".\u0F7C", u".\u0F37"},
    {1134, u"\u0F54", u"\u0F55", u"\u0F54\u0F84", u" "},
    {1135, u"[", u"{", u"[", u"{"},
    {1136, u"]", u"}", u"]", u"}"},
    {1139, u".\u0F84", u"\u0F68", u"\u0F68\u0F84", u" "},
    {1140, u"\u0F66", u"\u0F64", u"\u0F66\u0F84", u"\u0F65\u0F84"},
    {1141, u"\u0F51", u"\u0F5B", u"\u0F51\u0F84", u"\u0F4C\u0F84"},
    {1142, u"\u0F44", u" ", u" ", u" "},
    {1143, u"\u0F42", u" ", u"\u0F42\u0F84", u" "},
    {1144, u"\u0F67", u".\u0FB7", u"\u0F67\u0F84", u".\u0FB7"},
    {1145, u"\u0F47", u" ", u"\u0F47\u0F84", u" "},
    {1146, u"\u0F40", u"\u0F41", u"\u0F40\u0F84", u" "},
    {1147, u"\u0F63", u".\u0FB3", u"\u0F63\u0F84", u" "},
    {1148, u";", u"\u0F7F", u"\u0F11", u"\u0F7F"},
    {1149, u"\u0F60", u".\u0F71", u"\u0F60\u0F84", u"\u0F60\u0F84"},
    {1150, u"\u0F0C", u"\u0F38", u"\u0F08", u"~"},
    {1152, u"\u0F14", u"\u0F08", u".\u0F84", u"|"},
    {1153, u"\u0F5F", u"\u0F5E", u"\u0F5F\u0F84", u" "},
    {1154, u"\u0F59", u"\u0F5A", u" ", u" "},
    {1155, u"\u0F45", u"\u0F46", u"\u0F45\u0F84", u" "},
    {1156, u"\u0F4C", u"\u0F4E", u".\u0FAD\u0F84", u" "},
    {1157, u"\u0F56", u".\u0F82", u"\u0F56\u0F84", u" "},
    {1158, u"\u0F53", u"\u0F49", u"\u0F53\u0F84", u"\u0F4E\u0F84"},
    {1159, u"\u0F58", u"\u0F65", u"\u0F58\u0F84", u".\u0F7E"},
    {1160, u".\u0FB1", u"\u0F63\u0F84", u"\u0F0D", u"<"},
    {1161, u".\u0FB2", u"\u0F62\u0F84", u".", u">"},
    {1162, u"\u0F0D", u"\u0F66\u0F84", u"\u0F3C", u"?"},
};

// The captions of one column of kTibetanCaptions.
Captions Column(const char16_t* KeyCaptions::*column) {
  // The column is chosen by a pointer to member, so one function serves all four views of the
  // table. The map sorts by button, so the order of the rows does not affect a comparison.
  Captions captions;
  for (const KeyCaptions& key : kTibetanCaptions) captions[key.button] = key.*column;
  return captions;
}

// The layout must make no difference while bypass is set, hence the same expectations for each
// kbd_type. The size of 47 together with the absent buttons below shows that each key with a
// character is labelled and nothing else is.
TEST_F(KeyLabels, EnglishModeShowsTheUsCharacters) {
  for (int32_t kbd_type : {0, 1, 2}) {
    const Captions normal = Labels(1, kbd_type, kNormalView);
    const Captions shifted = Labels(1, kbd_type, kShiftView);
    EXPECT_EQ(normal.size(), 47u);
    EXPECT_EQ(normal.at(1125), u"q");
    EXPECT_EQ(shifted.at(1125), u"Q");
    EXPECT_EQ(normal.at(1111), u"1");
    EXPECT_EQ(shifted.at(1111), u"!");
    EXPECT_EQ(normal.at(1150), u"`");
    EXPECT_EQ(shifted.at(1162), u"?");
    for (int button : kButtonsWithoutKey) {
      EXPECT_EQ(normal.count(button), 0u) << button;
      EXPECT_EQ(shifted.count(button), 0u) << button;
    }
  }
}

// A failing comparison then names the button and shows the caption's units.
std::string Describe(const Captions& captions) {
  // One line for each button, the units in hex: JOLA's shifted 4 becomes "1114: 002E 0F39".
  // Combining marks are hard to tell apart when printed as text, and a button present on one side
  // only shows as an extra line.
  std::string text;
  for (const auto& [button, caption] : captions) {
    text += std::to_string(button) + ":";
    for (char16_t unit : caption) {
      // A space, four hex digits and the terminator take 6 of the 8 bytes; a char16_t never needs
      // a fifth digit.
      char hex[8];
      std::snprintf(hex, sizeof hex, " %04X", static_cast<unsigned>(unit));
      text += hex;
    }
    text += "\n";
  }
  return text;
}

// Whole maps are compared, so an extra or absent button fails as well as a wrong caption. ACIP
// Normal may be labelled only once before its comparison: a second labelling would show U+0F3D on
// the slash key where the table has U+0F3C.
TEST_F(KeyLabels, TibetanModeShowsEachLayoutsTextWithADotBeforeCombiningMarks) {
  EXPECT_EQ(Describe(Labels(0, 0, kNormalView)), Describe(Column(&KeyCaptions::jola)));
  EXPECT_EQ(Describe(Labels(0, 0, kShiftView)), Describe(Column(&KeyCaptions::jola_shift)));
  EXPECT_EQ(Describe(Labels(0, 1, kNormalView)), Describe(Column(&KeyCaptions::acip)));
  EXPECT_EQ(Describe(Labels(0, 1, kShiftView)), Describe(Column(&KeyCaptions::acip_shift)));
}

TEST_F(KeyLabels, AcipSlashKeyAlternatesItsBracketAtEachLabelling) {
  // Each Normal labelling presses the slash key once, and the composer carries the bracket over to
  // the next call. Four calls use up two pairs, so the call after the Shift view must give U+0F3C
  // again; had the Shift view taken a bracket, it would give U+0F3D.
  const char16_t* const expected[] = {u"\u0F3C", u"\u0F3D", u"\u0F3C", u"\u0F3D"};
  for (const char16_t* bracket : expected) {
    EXPECT_EQ(Labels(0, 1, kNormalView).at(1162), bracket);
  }
  // The Shift view's labelling presses no slash: the next bracket is the first.
  EXPECT_EQ(Labels(0, 1, kShiftView).at(1162), u"?");
  EXPECT_EQ(Labels(0, 1, kNormalView).at(1162), u"\u0F3C");
}

// Every key button's caption with the EWTS layout, Normal and Shift: each
// key alone at the start of a syllable (a vowel on LETTER A). Characters that
// are no EWTS token, and marks with no stack before them, show as typed; "_"
// is a space. The same at every labelling: EWTS has no alternating key.
struct EwtsCaptions {
  int button;
  const char16_t* normal;
  const char16_t* shift;
};
constexpr EwtsCaptions kEwtsCaptions[] = {
    {1111, u"\u0F21", u"\u0F08"},                    // 1 !
    {1112, u"\u0F22", u"\u0F04"},                    // 2 @
    {1113, u"\u0F23", u"\u0F05"},                    // 3 #
    {1114, u"\u0F24", u"\u0F06"},                    // 4 $
    {1115, u"\u0F25", u"\u0F07"},                    // 5 %
    {1116, u"\u0F26", u"^"},                         // 6 ^
    {1117, u"\u0F27", u"&"},                         // 7 &
    {1118, u"\u0F28", u"\u0F0C"},                    // 8 *
    {1119, u"\u0F29", u"\u0F3C"},                    // 9 (
    {1120, u"\u0F20", u"\u0F3D"},                    // 0 )
    {1121, u"-", u" "},                              // - _
    {1122, u"\u0F34", u"+"},                         // = +
    {1125, u"q", u"Q"},                              // q Q
    {1126, u"\u0F5D", u"\u0F5D"},                    // w W
    {1127, u"\u0F68\u0F7A", u"E"},                   // e E
    {1128, u"\u0F62", u"\u0F6A"},                    // r R
    {1129, u"\u0F4F", u"\u0F4A"},                    // t T
    {1130, u"\u0F61", u"\u0F61"},                    // y Y
    {1131, u"\u0F68\u0F74", u"\u0F68\u0F71\u0F74"},  // u U
    {1132, u"\u0F68\u0F72", u"\u0F68\u0F71\u0F72"},  // i I
    {1133, u"\u0F68\u0F7C", u"O"},                   // o O
    {1134, u"\u0F54", u"P"},                         // p P
    // "[" starts Latin text, which the "]" labelled next ends.
    {1135, u"[\u2026", u"{"},            // [ {: Latin text until ]
    {1136, u"\u2026]", u"}"},            // ] }
    {1139, u"\u0F68", u"\u0F68\u0F71"},  // a A
    {1140, u"\u0F66", u"S"},             // s S
    {1141, u"\u0F51", u"\u0F4C"},        // d D
    {1142, u"\u0F55\u0F39", u"F"},       // f F
    {1143, u"\u0F42", u"G"},             // g G
    {1144, u"\u0F67", u"H"},             // h H
    {1145, u"\u0F47", u"J"},             // j J
    {1146, u"\u0F40", u"K"},             // k K
    {1147, u"\u0F63", u"L"},             // l L
    {1148, u"\u0F0F", u"\u0F14"},        // ; :
    {1149, u"\u0F60", u"\""},            // ' "
    {1150, u"`", u"~"},                  // ` ~
    {1152, u"\\u\u2026", u"\u0F11"},     // \ |: \u and four hex digits
    {1153, u"\u0F5F", u"Z"},             // z Z
    {1154, u"x", u"X"},                  // x X
    {1155, u"\u0F45", u"C"},             // c C
    {1156, u"\u0F56\u0F39", u"V"},       // v V
    {1157, u"\u0F56", u"B"},             // b B
    {1158, u"\u0F53", u"\u0F4E"},        // n N
    {1159, u"\u0F58", u"M"},             // m M
    {1160, u",", u"\u0F3A"},             // , <
    {1161, u".", u"\u0F3B"},             // . >
    {1162, u"\u0F0D", u"?"},             // / ?
};

TEST_F(KeyLabels, EwtsShowsEachKeyAsTheStartOfASyllable) {
  Captions normal, shift;
  for (const EwtsCaptions& key : kEwtsCaptions) {
    normal[key.button] = key.normal;
    shift[key.button] = key.shift;
  }
  // The second round runs on the state left by the first, Shift view included, so it would fail if
  // a key pressed in one labelling joined the syllable of the next.
  for (int labelling = 0; labelling < 2; ++labelling) {
    EXPECT_EQ(Describe(Labels(0, 2, kNormalView)), Describe(normal));
    EXPECT_EQ(Describe(Labels(0, 2, kShiftView)), Describe(shift));
  }
}

// The callback is not called at all, so a window keeps the captions it had. An empty map is the
// proof: blank captions would still have made entries.
TEST_F(KeyLabels, TibetanModeWithAnUnknownLayoutChangesNothing) {
  for (int32_t kbd_type : {4, -1, 7}) {
    EXPECT_TRUE(Labels(0, kbd_type, kNormalView).empty()) << kbd_type;
    EXPECT_TRUE(Labels(0, kbd_type, kShiftView).empty()) << kbd_type;
  }
}

// A choice of keys instead of a full table, picked where TCRC has digits of its own, dotted marks,
// or a caption that differs from JOLA's. The size check covers the rest only in so far as each of
// the 47 keys gets a caption.
TEST_F(KeyLabels, TcrcShowsItsOwnTexts) {
  const Captions normal = Labels(0, 3, kNormalView);
  const Captions shift = Labels(0, 3, kShiftView);
  EXPECT_EQ(normal.size(), 47u);
  const std::pair<int, const char16_t*> normal_cases[] = {
      {1111, u"\u0F21"},  {1120, u"\u0F20"}, {1121, u".\u0F80"}, {1135, u"'"},
      {1139, u".\u0F84"}, {1148, u"\u0F4D"}, {1160, u".\u0FB1"}, {1161, u".\u0FB2"},
      {1162, u"\u0F0D"},  {1146, u"\u0F40"},
  };
  for (const auto& [button, caption] : normal_cases)
    EXPECT_EQ(normal.at(button), caption) << button;
  const std::pair<int, const char16_t*> shift_cases[] = {
      {1113, u"\u0F04\u0F05"}, {1114, u"$"},       {1128, u"\u0F62\u0F84"}, {1130, u"-"},
      {1144, u".\u0FB7"},      {1160, u".\u0FB3"}, {1161, u"\u0F6A\u0F84"}, {1150, u"~"},
  };
  for (const auto& [button, caption] : shift_cases) EXPECT_EQ(shift.at(button), caption) << button;
}

TEST_F(KeyLabels, TibetanDigitsSettingShowsJolaAndAcipDigitsAsTheyAreTyped) {
  // JOLA and ACIP type ASCII digits unless the setting is on; EWTS and TCRC
  // type Tibetan digits either way.
  const std::pair<KeyboardType, bool> cases[] = {{KeyboardType::Jola, true},
                                                 {KeyboardType::Acip, true},
                                                 {KeyboardType::Ewts, false},
                                                 {KeyboardType::Tcrc, false}};
  for (const auto& [type, ascii_when_off] : cases) {
    const int32_t kbd_type = StoredNumber(type);
    SCOPED_TRACE(kbd_type);
    const Captions off = Labels(0, kbd_type, kNormalView, 0);
    const Captions on = Labels(0, kbd_type, kNormalView, 1);
    EXPECT_EQ(off.at(1111), ascii_when_off ? u"1" : u"\u0F21");
    EXPECT_EQ(off.at(1120), ascii_when_off ? u"0" : u"\u0F20");
    for (int button = 1111; button <= 1120; ++button) {
      const char16_t digit = static_cast<char16_t>(0x0F20 + (button - 1110) % 10);
      EXPECT_EQ(on.at(button), std::u16string(1, digit)) << button;
    }
    // The other keys, and the shifted digit keys, show what they show without it
    // (but for ACIP's slash key, whose bracket alternates at every labelling).
    Captions off_rest = off, on_rest = on;
    for (int button = 1111; button <= 1120; ++button) {
      off_rest.erase(button);
      on_rest.erase(button);
    }
    off_rest.erase(1162);
    on_rest.erase(1162);
    EXPECT_EQ(Describe(on_rest), Describe(off_rest));
    EXPECT_EQ(Describe(Labels(0, kbd_type, kShiftView, 1)),
              Describe(Labels(0, kbd_type, kShiftView, 0)));
  }
}

// A keyboard layout as a table of what each physical key types unshifted
// and shifted, answering per character as VkKeyScanEx does. Its virtual
// keys are numbered apart from the scan codes, as a real layout's are.
struct FakeLayout {
  // Indexed by scan code, then by Shift (0 or 1). Zero means that the key types nothing there.
  char16_t typed[kKeyTableRows][2] = {};

  // Keeps virtual keys and scan codes apart, so that code which takes one for the other fails: the
  // US z key has scan code 44 (0x2C) but virtual key 0x8C.
  static uint8_t VirtualKeyOf(uint32_t scan) { return static_cast<uint8_t>(scan + 0x60); }

  // The low byte is the virtual key and bit 8 asks for Shift; -1 means that no key types the
  // character. The first match in scan code order wins. In kFrench both the 1 key and Shift+7 type
  // "&", and the answer is the 1 key, 0x62 without the Shift bit. As empty cells hold 0, c has to
  // be a real character.
  int32_t KeyOfCharacter(uint16_t c) const {
    for (uint32_t scan = 1; scan < kKeyTableRows; ++scan) {
      for (int shift = 0; shift < 2; ++shift) {
        if (typed[scan][shift] == c) return VirtualKeyOf(scan) | (shift << 8);
      }
    }
    return -1;
  }

  // The US layout with the given keys (by their US character) typing others.
  static FakeLayout UsWith(std::initializer_list<std::pair<char, const char16_t*>> changes) {
    FakeLayout layout;
    for (uint32_t scan = 0; scan < kKeyTableRows; ++scan) {
      layout.typed[scan][0] = static_cast<uint8_t>(KeyToAscii(0, scan));
      layout.typed[scan][1] = static_cast<uint8_t>(KeyToAscii(1, scan));
    }
    // The scan code is looked up in the US table, not in the layout being changed, so swaps work
    // in any order: after 'y' has been given "zZ", 'z' still finds its own key. Each text must
    // hold two units, the unshifted character and then the shifted one.
    for (const auto& [us, characters] : changes) {
      const uint32_t scan = ScanOfUs(us);
      layout.typed[scan][0] = characters[0];
      layout.typed[scan][1] = characters[1];
    }
    return layout;
  }

  // Looks at unshifted characters only, so a key is named by 'a' or '3', not by 'A' or '#'. An
  // unknown character fails the test and returns 0, which is still a valid row for the callers to
  // index.
  static uint32_t ScanOfUs(char us) {
    for (uint32_t scan = 0; scan < kKeyTableRows; ++scan) {
      if (KeyToAscii(0, scan) == us) return scan;
    }
    ADD_FAILURE() << us;
    return 0;
  }

  // Feeds ReadChartLettersOf from the table by two questions: which key types a character, and
  // which virtual key a scan code has. A key that types nothing unshifted answers 0 to the second.
  ChartLetters Chart() const {
    ChartLetters chart;
    ReadChartLettersOf(
        [this](uint16_t c) { return KeyOfCharacter(c); },
        [this](uint32_t scan) -> uint32_t { return typed[scan][0] != 0 ? VirtualKeyOf(scan) : 0; },
        chart);
    return chart;
  }
};

// German: Y and Z swapped, umlauts on the US [ ; ' keys, § on Shift+3.
const FakeLayout kGerman = FakeLayout::UsWith({{'y', u"zZ"},
                                               {'z', u"yY"},
                                               {'[', u"\u00FC\u00DC"},
                                               {';', u"\u00F6\u00D6"},
                                               {'\'', u"\u00E4\u00C4"},
                                               {'3', u"3\u00A7"}});
// French AZERTY: A/Q and Z/W swapped, M on the US ; key, the US M key types
// a comma, the digits need Shift and the 2 key types é unshifted.
const FakeLayout kFrench = FakeLayout::UsWith({{'a', u"qQ"},
                                               {'q', u"aA"},
                                               {'z', u"wW"},
                                               {'w', u"zZ"},
                                               {';', u"mM"},
                                               {'m', u",?"},
                                               {',', u";."},
                                               {'1', u"&1"},
                                               {'2',
                                                u"\u00E9"
                                                u"2"}});

// The button at a place, named by the character the US keyboard has there: 'z' gives 44 + 1109 =
// 1153 whatever the tested layout types with that key.
int Button(char us) {
  return static_cast<int>(FakeLayout::ScanOfUs(us)) + kKeyButtonBase;
}

Captions LayoutLabels(const FakeLayout& layout, int32_t bypass, int32_t kbd_type, int32_t view) {
  const ChartLetters chart = layout.Chart();
  Captions captions;
  const LabelSources sources = {{ConvertToJola, ConvertToAcip, ConvertToEwts, ConvertToTcrc},
                                KeyToAscii};
  BuildKeyLabels(bypass, kbd_type, view, sources, Collect, &captions, 0, &chart);
  return captions;
}

TEST(ChartLetters, EachKeyIsTheUsKeyOfItsCharacterOrNone) {
  const ChartLetters german = kGerman.Chart();
  // The key at the US Z place types y on a German keyboard, so its entry must point to the US Y
  // key, and the other way round. The second index is the Shift state of the physical key.
  const uint32_t us_y = FakeLayout::ScanOfUs('y'), us_z = FakeLayout::ScanOfUs('z');
  EXPECT_EQ(LetterScanCode(german.us_key[us_z][0]), us_y);
  EXPECT_FALSE(LetterShift(german.us_key[us_z][0]));
  EXPECT_EQ(LetterScanCode(german.us_key[us_y][1]), us_z);
  EXPECT_TRUE(LetterShift(german.us_key[us_y][1]));
  const uint32_t us_bracket = FakeLayout::ScanOfUs('[');
  // No US key types ü, so the entry is kNoLetter and the character itself is kept in
  // own_character. The two Shift states are separate: Shift+3 has its own § while the plain 3 key
  // is still the US 3.
  EXPECT_EQ(german.us_key[us_bracket][0], kNoLetter);
  EXPECT_EQ(german.own_character[us_bracket][0], 0x00FCu);
  EXPECT_EQ(german.own_character[FakeLayout::ScanOfUs('3')][1], 0x00A7u);
  EXPECT_EQ(LetterScanCode(german.us_key[FakeLayout::ScanOfUs('3')][0]), FakeLayout::ScanOfUs('3'));
  // French: the US M key types a comma, Shift and the & key a 1.
  const ChartLetters french = kFrench.Chart();
  EXPECT_EQ(LetterScanCode(french.us_key[FakeLayout::ScanOfUs('m')][0]), FakeLayout::ScanOfUs(','));
  EXPECT_EQ(LetterScanCode(french.us_key[FakeLayout::ScanOfUs('1')][1]), FakeLayout::ScanOfUs('1'));
  // LetterShift is the Shift of the US key, not the one held on the real keyboard. French Shift+1
  // types "1", which the US 1 key gives without Shift; the plain key types "&", which is Shift+7
  // on a US keyboard, so the flag is set though no Shift is held.
  EXPECT_FALSE(LetterShift(french.us_key[FakeLayout::ScanOfUs('1')][1]));
  EXPECT_EQ(LetterScanCode(french.us_key[FakeLayout::ScanOfUs('1')][0]), FakeLayout::ScanOfUs('7'));
  EXPECT_TRUE(LetterShift(french.us_key[FakeLayout::ScanOfUs('1')][0]));
}

// ACIP, EWTS and English label each key by the letter the layout puts on it;
// JOLA and TCRC by its place. A key whose character no US key types (the
// hook passes it) shows that character.
TEST_F(KeyLabels, TransliterationsAndEnglishFollowTheLayoutJolaAndTcrcThePlaces) {
  struct Case {
    const char* name;
    // A reference to one of the layouts at namespace scope, which outlive the test.
    const FakeLayout& layout;
    std::vector<std::pair<char, char>> moved;           // key (US place), US key of its letter
    std::vector<std::pair<char, const char16_t*>> own;  // key (US place), its own character
  };
  const Case cases[] = {
      {"German",
       kGerman,
       {{'z', 'y'}, {'y', 'z'}, {'a', 'a'}},
       {{'[', u"\u00FC"}, {';', u"\u00F6"}}},
      {"French",
       kFrench,
       {{'q', 'a'}, {'a', 'q'}, {'w', 'z'}, {'z', 'w'}, {';', 'm'}, {'m', ','}, {',', ';'}},
       {{'2', u"\u00E9"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t kbd_type : {1, 2}) {
      SCOPED_TRACE(kbd_type);
      // The US captions are the yardstick: a moved key must show what the US key of its letter
      // shows. The slash key has to stay out of the moved lists, because with ACIP its bracket
      // differs between these two labellings.
      const Captions us = Labels(0, kbd_type, kNormalView);
      const Captions labels = LayoutLabels(c.layout, 0, kbd_type, kNormalView);
      for (const auto& [place, letter] : c.moved) {
        EXPECT_EQ(labels.at(Button(place)), us.at(Button(letter))) << place;
      }
      for (const auto& [place, own] : c.own) EXPECT_EQ(labels.at(Button(place)), own) << place;
    }
    const Captions english = LayoutLabels(c.layout, 1, 0, kNormalView);
    for (const auto& [place, letter] : c.moved) {
      EXPECT_EQ(english.at(Button(place)), std::u16string(1, letter)) << place;
    }
    for (const auto& [place, own] : c.own) EXPECT_EQ(english.at(Button(place)), own) << place;
    // For these two the chart must have no effect at all, so the complete captions of both views
    // are compared with those made without a chart.
    for (int32_t kbd_type : {0, 3}) {
      for (int32_t view : {kNormalView, kShiftView}) {
        EXPECT_EQ(Describe(LayoutLabels(c.layout, 0, kbd_type, view)),
                  Describe(Labels(0, kbd_type, view)))
            << kbd_type << " " << view;
      }
    }
  }
  // The letters themselves: on a German keyboard the key in the US Z place
  // gives EWTS ya, the one in the Y place za; Shift follows the layout too.
  const Captions ewts = LayoutLabels(kGerman, 0, 2, kNormalView);
  EXPECT_EQ(ewts.at(Button('z')), u"\u0F61");
  EXPECT_EQ(ewts.at(Button('y')), u"\u0F5F");
  EXPECT_EQ(LayoutLabels(kGerman, 1, 0, kShiftView).at(Button('z')), u"Y");
  // A shifted character that no US key types shows as itself, just as an unshifted one does.
  // French Shift+2 next is the opposite case: "2" is a US character, though on the US keyboard it
  // needs no Shift.
  EXPECT_EQ(LayoutLabels(kGerman, 1, 0, kShiftView).at(Button('3')), u"\u00A7");
  EXPECT_EQ(LayoutLabels(kFrench, 1, 0, kShiftView).at(Button('2')), u"2");
  EXPECT_EQ(LayoutLabels(kFrench, 1, 0, kNormalView).at(Button('1')), u"&");
}

TEST(CombiningMarks, HoldsTheThirtyOneMarks) {
  // The count over the whole block guards what the samples below leave out: a mark wrongly added
  // or dropped anywhere changes the total. This set decides which captions get a dot.
  int marks = 0;
  for (uint32_t unit = 0x0F00; unit <= 0x0FFF; ++unit) {
    if (IsCombiningMark(static_cast<uint16_t>(unit))) ++marks;
  }
  EXPECT_EQ(marks, 31);
  for (uint16_t unit : {0x0F71, 0x0F7E, 0x0F80, 0x0F84, 0x0F86, 0x0FAD, 0x0FB1, 0x0FB2, 0x0FB3,
                        0x0FB7, 0x0FBA, 0x0FBB, 0x0FBC, 0x0F35, 0x0F37, 0x0F39}) {
    EXPECT_TRUE(IsCombiningMark(unit)) << std::hex << unit;
  }
  // Mostly close neighbours of the marks, to catch a range taken one too wide: U+0F7F lies between
  // the marks U+0F7E and U+0F80, and U+0F85 between U+0F84 and U+0F86.
  for (uint16_t unit : {0x0F70, 0x0F7F, 0x0F85, 0x0F87, 0x0F40, 0x0F90, 0x0F36, 0x0F38, 0x002E}) {
    EXPECT_FALSE(IsCombiningMark(unit)) << std::hex << unit;
  }
}

TEST(KeyboardTypes, StoredNumbersMenusAndNames) {
  // Values the library does not know are typed, and checked, as JOLA.
  const std::pair<int32_t, KeyboardType> typed[] = {
      {0, KeyboardType::Jola}, {1, KeyboardType::Acip}, {2, KeyboardType::Ewts},
      {3, KeyboardType::Tcrc}, {4, KeyboardType::Jola}, {-1, KeyboardType::Jola},
  };
  for (const auto& [stored, type] : typed) EXPECT_EQ(TypedKeyboardType(stored), type) << stored;
  EXPECT_EQ(StoredKeyboardType(4), nullptr);
  for (const KeyboardTypeRow& row : kKeyboardTypes) {
    EXPECT_EQ(KeyboardTypeOfMenuCommand(row.menu_command), &row) << row.name;
    EXPECT_EQ(KeyboardTypeNamed(row.name), &row) << row.name;
  }
  EXPECT_EQ(KeyboardTypeNamed("jol"), nullptr);
  EXPECT_EQ(KeyboardTypeNamed("jolaa"), nullptr);
  EXPECT_EQ(KeyboardTypeOfMenuCommand(40018), nullptr) << "an activation key's item";
}

TEST(KeyboardTypes, LockKeysByStoredNumber) {
  for (int32_t stored = 0; stored < 3; ++stored) {
    ASSERT_NE(StoredLockKey(stored), nullptr);
    EXPECT_EQ(StoredLockKey(stored)->stored, stored);
    EXPECT_EQ(LockKeyOfMenuCommand(StoredLockKey(stored)->menu_command), StoredLockKey(stored));
  }
  for (int32_t stored : {3, -1, 100}) EXPECT_EQ(StoredLockKey(stored), nullptr) << stored;
}

TEST(Tip, IsCutToFitWithItsTerminator) {
  const std::u16string fixed = u"Tibetan Unicode Keyboard Input";
  std::u16string long_tip(70, u'x');
  const std::pair<std::u16string, std::u16string> cases[] = {
      {fixed, fixed},
      {long_tip, long_tip.substr(0, 63)},
      {long_tip.substr(0, 63), long_tip.substr(0, 63)},
      {long_tip.substr(0, 64), long_tip.substr(0, 63)},
      {u"", u""},
  };
  for (const auto& [tip, expected] : cases) {
    std::basic_string<uint16_t> units(tip.begin(), tip.end());
    // One unit longer than the size of 64 given to CopyTip; the last one must keep its 0xFFFF. The
    // size includes the terminator, so 63 units of text fit: the tips of 64 and 70 units are both
    // cut to 63. Filling with 0xFFFF first means a zero found later was written by CopyTip.
    uint16_t record[65];
    for (uint16_t& unit : record) unit = 0xFFFF;
    CopyTip(units.c_str(), record, 64);
    EXPECT_EQ(FromUnits(record), expected);
    EXPECT_EQ(record[64], 0xFFFF) << "wrote past the record";
  }
  uint16_t record[64] = {u'z'};
  // A null tip is taken as an empty one; the 'z' put there before shows that the terminator is
  // really written.
  CopyTip(nullptr, record, 64);
  EXPECT_EQ(record[0], 0);
}

// Like Title, with a buffer of kTipUnits: the returned length has to match the units before the
// terminator.
std::u16string Tip(int32_t bypass, int32_t kbd_type, int32_t key) {
  uint16_t tip[kTipUnits];
  const size_t length = BuildTip(bypass, kbd_type, key, tip);
  std::u16string text = FromUnits(tip);
  EXPECT_EQ(length, text.size());
  return text;
}

TEST(Tip, SaysTheModeTheLayoutAndTheKeyThatSwitches) {
  EXPECT_EQ(Tip(0, 2, 0), u"Tibetan (EWTS) \u2014 Scroll Lock switches");
  EXPECT_EQ(Tip(0, 0, 2), u"Tibetan (JOLA) \u2014 Caps Lock switches");
  EXPECT_EQ(Tip(1, 1, 1), u"English \u2014 Num Lock switches to Tibetan (ACIP)");
  // Values outside the ranges: no name rather than a wrong one.
  EXPECT_EQ(Tip(0, 9, 0), u"Tibetan \u2014 Scroll Lock switches");
  // Without a known key the whole part about switching goes, dash included. In English mode the
  // layout is named only inside that part, so Tip(1, 9, 7) comes down to the single word.
  EXPECT_EQ(Tip(0, 0, 7), u"Tibetan (JOLA)");
  EXPECT_EQ(Tip(1, 9, 7), u"English");
  // Every combination fits the record's 63 units.
  for (int32_t bypass : {0, 1}) {
    for (int32_t kbd_type = -1; kbd_type <= 4; ++kbd_type) {
      for (int32_t key = -1; key <= 3; ++key) {
        // The English form is the longest, as it names the key and the layout to switch to: with
        // Scroll Lock and ACIP it takes 48 units. Values just outside each range are tried too.
        EXPECT_LE(Tip(bypass, kbd_type, key).size(), 63u);
      }
    }
  }
}

}  // namespace
