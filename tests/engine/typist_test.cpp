/*
 * Checks the lookup from characters to keys, the trace and text of the editor model, and the UTF-8
 * conversion in both directions.
 */
#include "tools/typist.h"

#include <gtest/gtest.h>

#include "tools/utf8.h"
#include "typing.h"

using namespace varnex;

namespace {

TEST(KeyForCharacterTest, PrefersTheUnshiftedKey) {
  const KeyStroke space = *KeyForCharacter(U' ');
  EXPECT_EQ(space.scan_code, 57u);
  EXPECT_FALSE(space.shift);
  const KeyStroke question = *KeyForCharacter(U'?');
  EXPECT_EQ(question.scan_code, 53u);
  EXPECT_TRUE(question.shift);
  EXPECT_EQ(question.virtual_key, 0xBFu);
  const KeyStroke enter = *KeyForCharacter(U'\n');
  EXPECT_EQ(enter.virtual_key, kVkEnter);
  // An empty result means that no key types the character; of the control characters tried here,
  // only the newline has one.
  for (char32_t c : {U'\u00E9', U'\t', U'\0', U'\u0F40'}) EXPECT_FALSE(KeyForCharacter(c));
}

TEST(TypistTest, EnterEndsTheSyllableAndTypesANewline) {
  Typist typist(KeyboardType::Jola);
  std::vector<TraceStep> trace;
  EXPECT_FALSE(typist.Type(U"ga\nh", &trace));
  ASSERT_EQ(trace.size(), 4u);
  EXPECT_EQ(TraceLine(trace[2]), "Enter\t0\t\t");
  // Without the Enter, this h would have turned the GA and its halanta into GHA.
  EXPECT_EQ(TraceLine(trace[3]), "h\t0\tU+0F67\tU+0F67");
  EXPECT_EQ(typist.host().text, u"\u0F42\u0F84\n\u0F67");
}

TEST(Utf8Test, RoundTripsAndRejectsMalformedInput) {
  std::u32string decoded;
  EXPECT_FALSE(DecodeUtf8("a\xC3\xA9\xE0\xBD\x80", &decoded));
  EXPECT_EQ(decoded, U"a\u00E9\u0F40");
  EXPECT_EQ(EncodeUtf8(std::u16string(u"\u0F40\u00E9")), "\xE0\xBD\x80\xC3\xA9");
  const struct {
    std::string bytes;
    size_t offset;
  } bad[] = {{"ab\xFF", 2}, {"\xC3", 0}, {"x\xE0\xBD", 1}, {"\xC0\xAF", 0}, {"\xED\xA0\x80", 0}};
  for (const auto& c : bad) {
    std::u32string ignored;
    // The offset is where the malformed sequence starts, not where decoding stops: "x\xE0\xBD"
    // gives 1.
    EXPECT_EQ(DecodeUtf8(c.bytes, &ignored), c.offset) << c.offset;
  }
}

}  // namespace
