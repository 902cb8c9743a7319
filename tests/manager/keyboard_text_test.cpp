// The manager's texts: window titles, key-button captions (with the engine's
// real composers), menu checks, the notification tip and the title match.
#include "manager/keyboard_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/acip.h"
#include "engine/jola.h"
#include "engine/keytable.h"

using namespace varnex;

namespace {

std::u16string FromUnits(const uint16_t* units) {
  std::u16string text;
  for (; *units != 0; ++units) text.push_back(static_cast<char16_t>(*units));
  return text;
}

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
  EXPECT_EQ(tibetan.size(), 66u);
  EXPECT_EQ(Title(1, 0, 0, kNormalView),
            u"Keyboard : English (Normal)    Activation Key : Scroll Lock");
  EXPECT_EQ(Title(0, 1, 2, kShiftView),
            u"Keyboard : Tibetan - ACIP (Shift)    Activation Key : Caps Lock");
  // No layout name: two spaces before the view; no key name: ends with " : ".
  EXPECT_EQ(Title(0, 2, 7, kNormalView), u"Keyboard : Tibetan -  (Normal)    Activation Key : ");
}

TEST(Title, EveryCombinationOfModeLayoutViewAndKey) {
  struct Mode {
    int32_t bypass;
    int32_t kbd_type;
    const char16_t* text;
  };
  const Mode modes[] = {
      {1, 0, u"English"},    {1, 1, u"English"},        {1, 2, u"English"},
      {-1, 9, u"English"},   {0, 0, u"Tibetan - JOLA"}, {0, 1, u"Tibetan - ACIP"},
      {0, 2, u"Tibetan - "}, {0, -1, u"Tibetan - "},    {0, 1000, u"Tibetan - "},
  };
  const std::pair<int32_t, const char16_t*> keys[] = {
      {0, u"Scroll Lock"}, {1, u"Num Lock"}, {2, u"Caps Lock"}, {3, u""}, {-1, u""}};
  const std::pair<int32_t, const char16_t*> views[] = {
      {kNormalView, u" (Normal)"}, {kShiftView, u" (Shift)"}, {5, u" (Shift)"}};
  for (const Mode& mode : modes) {
    for (const auto& [key, key_name] : keys) {
      for (const auto& [view, view_name] : views) {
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
    std::basic_string<uint16_t> units(title.begin(), title.end());
    EXPECT_EQ(StartsWithKeyboard(units.c_str(), units.size()), expected)
        << std::string(title.begin(), title.end());
  }
}

using Captions = std::map<int, std::u16string>;

void Collect(void* captions, int button, const uint16_t* caption) {
  (*static_cast<Captions*>(captions))[button] = FromUnits(caption);
}

Captions Labels(int32_t bypass, int32_t kbd_type, int32_t view) {
  Captions captions;
  const LabelSources sources = {ConvertToJola, ConvertToAcip, KeyToAscii};
  BuildKeyLabels(bypass, kbd_type, view, sources, Collect, &captions);
  return captions;
}

class KeyLabels : public ::testing::Test {
 protected:
  void SetUp() override { ResetAcipState(); }
};

// Scan codes 14, 15, 28, 29 and 42 (BS, TAB, Enter, both Shifts) have no key.
bool HasKey(int button) {
  return KeyToAscii(0, static_cast<uint32_t>(button - 1109)) != 0;
}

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
    for (int button : {1123, 1124, 1137, 1138, 1151}) {
      EXPECT_EQ(normal.count(button), 0u) << button;
      EXPECT_EQ(shifted.count(button), 0u) << button;
    }
  }
}

TEST_F(KeyLabels, JolaShowsTheKeyTextWithADotBeforeCombiningMarks) {
  for (int32_t view : {kNormalView, kShiftView}) {
    const Captions captions = Labels(0, 0, view);
    EXPECT_EQ(captions.size(), 47u);
    for (int button = kFirstKeyButton; button <= kLastKeyButton; ++button) {
      if (!HasKey(button)) {
        EXPECT_EQ(captions.count(button), 0u) << button;
        continue;
      }
      uint16_t text[kOutputBufferUnits];
      LookupKeyText(view, static_cast<uint32_t>(button - kKeyButtonBase), text);
      const std::u16string expected =
          (IsCombiningMark(text[0]) ? std::u16string(u".") : std::u16string()) + FromUnits(text);
      EXPECT_EQ(captions.at(button), expected) << button << " view " << view;
    }
  }
  const Captions normal = Labels(0, 0, kNormalView);
  const Captions shifted = Labels(0, 0, kShiftView);
  EXPECT_EQ(normal.at(1132), u".\u0F72");        // i: vowel sign I
  EXPECT_EQ(normal.at(1122), u".\u0F83");        // =: sna ldan
  EXPECT_EQ(normal.at(1125), u"\u0F4A");         // q: letter TTA
  EXPECT_EQ(shifted.at(1160), u"\u0F63\u0F84");  // <: LA with halanta, no dot
  EXPECT_EQ(shifted.at(1113), u" ");             // #: a plain space
  EXPECT_EQ(shifted.at(1114), u".\u0F39");       // $: tsa-phru, a combining mark
  EXPECT_EQ(normal.at(1150), u"\u0F0C");         // `: tsheg without break
}

TEST_F(KeyLabels, AcipShowsASpaceForKeysWithoutTextAndAlternatesTheSlashBrackets) {
  const Captions first = Labels(0, 1, kNormalView);
  EXPECT_EQ(first.size(), 47u);
  for (const auto& [button, caption] : first) {
    EXPECT_TRUE(HasKey(button)) << button;
    EXPECT_FALSE(caption.empty()) << button;
    EXPECT_FALSE(IsCombiningMark(static_cast<uint16_t>(caption[0]))) << button;
  }
  EXPECT_EQ(first.at(1125), u" ");  // q is no ACIP letter
  const Captions second = Labels(0, 1, kNormalView);
  const Captions third = Labels(0, 1, kNormalView);
  EXPECT_EQ(first.at(1162), u"\u0F3C");
  EXPECT_EQ(second.at(1162), u"\u0F3D");
  EXPECT_EQ(third.at(1162), u"\u0F3C");
  for (int button : {1123, 1124, 1137, 1138, 1151}) EXPECT_EQ(first.count(button), 0u);
}

TEST_F(KeyLabels, TibetanModeWithAnUnknownLayoutChangesNothing) {
  for (int32_t kbd_type : {2, -1, 7}) {
    EXPECT_TRUE(Labels(0, kbd_type, kNormalView).empty()) << kbd_type;
    EXPECT_TRUE(Labels(0, kbd_type, kShiftView).empty()) << kbd_type;
  }
}

TEST(CombiningMarks, HoldsTheThirtyOneMarks) {
  int marks = 0;
  for (uint32_t unit = 0x0F00; unit <= 0x0FFF; ++unit) {
    if (IsCombiningMark(static_cast<uint16_t>(unit))) ++marks;
  }
  EXPECT_EQ(marks, 31);
  for (uint16_t unit : {0x0F71, 0x0F7E, 0x0F80, 0x0F84, 0x0F86, 0x0FAD, 0x0FB1, 0x0FB2, 0x0FB3,
                        0x0FB7, 0x0FBA, 0x0FBB, 0x0FBC, 0x0F35, 0x0F37, 0x0F39}) {
    EXPECT_TRUE(IsCombiningMark(unit)) << std::hex << unit;
  }
  for (uint16_t unit : {0x0F70, 0x0F7F, 0x0F85, 0x0F87, 0x0F40, 0x0F90, 0x0F36, 0x0F38, 0x002E}) {
    EXPECT_FALSE(IsCombiningMark(unit)) << std::hex << unit;
  }
}

TEST(MenuChecks, LayoutItems) {
  const std::pair<int32_t, KbdTypeChecks> cases[] = {
      {0, {true, false}}, {1, {false, true}},  {2, {false, false}},
      {3, {true, false}}, {-1, {true, false}},
  };
  for (const auto& [kbd_type, expected] : cases) {
    const KbdTypeChecks checks = ChecksForKbdType(kbd_type);
    EXPECT_EQ(checks.jola, expected.jola) << kbd_type;
    EXPECT_EQ(checks.acip, expected.acip) << kbd_type;
  }
}

TEST(MenuChecks, ActivationKeyItems) {
  for (int32_t key = 0; key < 3; ++key) {
    bool checked[3] = {true, true, true};
    ASSERT_TRUE(ChecksForActivationKey(key, checked));
    for (int32_t item = 0; item < 3; ++item) EXPECT_EQ(checked[item], item == key) << key;
  }
  for (int32_t key : {3, -1, 100}) {
    bool checked[3] = {true, false, true};
    EXPECT_FALSE(ChecksForActivationKey(key, checked)) << key;
    EXPECT_TRUE(checked[0] && !checked[1] && checked[2]) << "marks left as they were";
  }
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
    uint16_t record[65];
    for (uint16_t& unit : record) unit = 0xFFFF;
    CopyTip(units.c_str(), record, 64);
    EXPECT_EQ(FromUnits(record), expected);
    EXPECT_EQ(record[64], 0xFFFF) << "wrote past the record";
  }
  uint16_t record[64] = {u'z'};
  CopyTip(nullptr, record, 64);
  EXPECT_EQ(record[0], 0);
}

}  // namespace
