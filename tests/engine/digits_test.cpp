// The Tibetan digits setting: JOLA's and ACIP's digit keys type U+0F20 to
// U+0F29 while it is on; EWTS and TCRC type Tibetan digits either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "typing.h"

using namespace varnex;

namespace {

using varnex::test::Hex;
using varnex::test::TypeKeys;
using Trace = std::vector<std::string>;

constexpr char kAsciiDigits[] = "0030 0031 0032 0033 0034 0035 0036 0037 0038 0039";
constexpr char kTibetanDigits[] = "0F20 0F21 0F22 0F23 0F24 0F25 0F26 0F27 0F28 0F29";

std::string TypeDigits(int32_t kbd_type, int32_t tibetan_digits) {
  Typist typist(kbd_type);
  typist.host().settings.tibetan_digits = tibetan_digits;
  TypeKeys(typist, "0123456789");
  return Hex(typist.host().text);
}

TEST(TibetanDigitsTest, EachLayoutOnAndOff) {
  struct Case {
    int32_t kbd_type;
    const char* off;
    const char* on;
  };
  const Case cases[] = {
      {0, kAsciiDigits, kTibetanDigits},    // JOLA
      {1, kAsciiDigits, kTibetanDigits},    // ACIP
      {2, kTibetanDigits, kTibetanDigits},  // EWTS
      {3, kTibetanDigits, kTibetanDigits},  // TCRC
      {7, kAsciiDigits, kTibetanDigits},    // an unknown type types JOLA
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypeDigits(c.kbd_type, 0), c.off) << "type " << c.kbd_type << ", off";
    EXPECT_EQ(TypeDigits(c.kbd_type, 1), c.on) << "type " << c.kbd_type << ", on";
    EXPECT_EQ(TypeDigits(c.kbd_type, -1), c.on) << "type " << c.kbd_type << ", any nonzero";
  }
}

TEST(TibetanDigitsTest, OnlyTheDigitKeysChange) {
  // Shifted digit keys and the other keys type what they type without it.
  for (int32_t kbd_type : {0, 1}) {
    for (const char* keys : {"!@#$%^&*()-_=+", "kag ", "bkra shis/", "gah 5k"}) {
      // One after the other: the typists share the process's context.
      Typist off(kbd_type);
      std::string expected;
      for (const std::string& line : TypeKeys(off, keys)) expected += line + ";";
      Typist on(kbd_type);
      on.host().settings.tibetan_digits = 1;
      std::string got;
      for (const std::string& line : TypeKeys(on, keys)) got += line + ";";
      if (std::string(keys).find('5') == std::string::npos) {
        EXPECT_EQ(got, expected) << "type " << kbd_type << " keys " << keys;
      } else {
        EXPECT_NE(got, expected) << "type " << kbd_type << " keys " << keys;
        EXPECT_EQ(Hex(on.host().text).find("0035"), std::string::npos);
      }
    }
  }
}

TEST(TibetanDigitsTest, AcipDigitEndsThePendingToken) {
  // "k" then "h" would grow into "kh"; a digit between them ends the token
  // and settles the open halanta, as an ASCII digit does.
  for (int32_t digits : {0, 1}) {
    Typist typist(1);
    typist.host().settings.tibetan_digits = digits;
    const std::string digit = digits ? "0F23" : "0033";
    EXPECT_EQ(TypeKeys(typist, "k3h"),
              (Trace{"0 0F40 0F84 | 0F40 0F84", "1 " + digit + " | 0F40 " + digit,
                     "0 0F67 0F84 | 0F40 " + digit + " 0F67 0F84"}))
        << "digits " << digits;
  }
}

TEST(TibetanDigitsTest, JolaDigitAfterTheHalanta) {
  Typist typist(0);
  typist.host().settings.tibetan_digits = 1;
  EXPECT_EQ(TypeKeys(typist, "ka9"),
            (Trace{"0 0F40 | 0F40", "0 0F84 | 0F40 0F84", "0 0F29 | 0F40 0F84 0F29"}));
}

}  // namespace
