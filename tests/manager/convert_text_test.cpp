// The Convert window's and the clipboard's conversions on whole UTF-16
// texts: the engine's converters and keys, line breaks as the source has
// them, the problems counted with the first one's place, characters beyond
// the Basic Multilingual Plane and lone surrogates.
#include "manager/convert_text.h"

#include <gtest/gtest.h>

#include "engine/keyboard_types.h"

namespace {

using varnex::KeyboardType;
using varnex::StoredNumber;

// bkra shis bde legs/
constexpr char16_t kTashiDelek[] =
    u"\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66\u0F0B\u0F56\u0F51\u0F7A\u0F0B\u0F63\u0F7A\u0F42"
    u"\u0F66\u0F0D";

TEST(ConvertText, BothWaysBetweenEwtsAndTibetanKeepingTheLineBreaks) {
  struct Case {
    Conversion conversion;
    std::u16string source;
    std::u16string wanted;
  };
  const std::u16string tashi_delek = kTashiDelek;
  const Case cases[] = {
      {Conversion::kEwtsToTibetan, u"bkra shis bde legs/", tashi_delek},
      {Conversion::kTibetanToEwts, tashi_delek, u"bkra shis bde legs/"},
      {Conversion::kEwtsToTibetan, u"ka\r\nrgya\nkha", u"\u0F40\r\n\u0F62\u0F92\u0FB1\n\u0F41"},
      {Conversion::kTibetanToEwts, u"\u0F40\r\n\u0F62\u0F92\u0FB1\n\u0F41", u"ka\r\nrgya\nkha"},
      // An escape beyond U+FFFF gives a surrogate pair.
      {Conversion::kEwtsToTibetan, u"\\U0001F600", u"\U0001F600"},
  };
  for (const Case& c : cases) {
    const ConvertedText result = ConvertText(c.conversion, c.source);
    EXPECT_EQ(result.text, c.wanted) << testing::PrintToString(c.source);
    EXPECT_EQ(result.problems, 0u);
  }
}

TEST(ConvertText, TheKeysOfEachKeyboardTypeInTheNotationOfVarnexType) {
  const std::u16string text = u"\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66\r\n\u0F62\u0F92\u0FB1";
  struct Case {
    KeyboardType type;
    bool tibetan_digits;
    std::u16string source;
    std::u16string keys;
  };
  const Case cases[] = {
      {KeyboardType::Ewts, false, text, u"bkra shis\r\nrgya"},
      {KeyboardType::Jola, false, text, u"bk. Sis\r\n>g,"},
      {KeyboardType::Tcrc, false, u"\u0F40\u0F0B\u0F41", u"k K"},
      // JOLA types Tibetan digits only with the setting.
      {KeyboardType::Jola, true, u"\u0F21", u"1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(varnex::RowOf(c.type).name);
    const ConvertedText result =
        ConvertText(Conversion::kTibetanToKeys, c.source, StoredNumber(c.type), c.tibetan_digits);
    EXPECT_EQ(result.text, c.keys);
    EXPECT_EQ(result.problems, 0u);
  }
}

TEST(ConvertText, ProblemsAreCountedWithTheFirstOnesPlace) {
  struct Case {
    const char* name;
    Conversion conversion;
    int32_t kbd_type;
    std::u16string source;
    std::u16string wanted;
    uint64_t problems, line, column;
  };
  const Case cases[] = {
      // q means nothing in EWTS: kept as it is.
      {"EWTS", Conversion::kEwtsToTibetan, 0, u"kaq\nkhaq", u"\u0F40q\n\u0F41q", 2, 1, 3},
      // A lone surrogate is no character: U+FFFD in its place.
      {"surrogate", Conversion::kTibetanToEwts, 0, u"\u0F40\xD800\u0F41", u"ka[\uFFFD]kha", 1, 1,
       2},
      // JOLA has no key for the Tibetan digit without the setting.
      {"keys", Conversion::kTibetanToKeys, StoredNumber(KeyboardType::Jola),
       u"\u0F40\n\u0F40\u0F21", u"k\r\nk", 1, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConvertedText result = ConvertText(c.conversion, c.source, c.kbd_type);
    EXPECT_EQ(result.text, c.wanted);
    EXPECT_EQ(result.problems, c.problems);
    EXPECT_EQ(result.first_line, c.line);
    EXPECT_EQ(result.first_column, c.column);
  }
}

}  // namespace
