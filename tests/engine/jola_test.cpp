/*
 * Checks how JOLA text is composed, on two levels. The table of rules calls CombineWithContext
 * directly on hand-filled buffers and compares the text, the context and the erase count it
 * leaves. The key sequences go through the whole path from key to composer to editor, where the
 * new text also joins the context and so decides what the next key does. Buffers are
 * zero-terminated UTF-16 units, and a count tells how many units before the caret are erased
 * before the text is typed.
 */
#include "engine/jola.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/combine.h"
#include "engine/context.h"
#include "typing.h"

using namespace varnex;

namespace {

using varnex::test::Hex;
using varnex::test::TypeKeys;
using Trace = std::vector<std::string>;

struct CombineCase {
  const char* name;
  std::u16string context;
  std::u16string text;
  std::u16string expected_text;
  // What is left before the new text is appended. In the row "10 with the aspirate merge", GA and
  // the halanta are both used up, so this is empty although the text is U+0F43.
  std::u16string expected_context;
  // Not simply the number of units that left the context. A tsheg after KA empties the context
  // with a count of 0, because KA stays on screen and only the syllable ends.
  uint32_t expected_count;
};

// Runs CombineWithContext on copies sized as the composers' buffers.
void ExpectCombine(const CombineCase& c) {
  // Zero filling supplies the terminator, since the loops below copy only the units of the case. A
  // case must therefore be shorter than the buffer.
  uint16_t context[kContextCapacity] = {};
  uint16_t output[kOutputBufferUnits + 1] = {};
  for (size_t i = 0; i < c.context.size(); ++i) context[i] = c.context[i];
  for (size_t i = 0; i < c.text.size(); ++i) output[i] = c.text[i];
  uint32_t count = 0;
  // Context, text and count are each both input and result, which is why the case is copied first
  // and count starts at 0.
  CombineWithContext(context, output, &count);
  std::u16string got_text, got_context;
  // Reading stops at the first zero unit, so whatever a shortened text leaves behind its
  // terminator is not compared.
  for (const uint16_t* u = output; *u; ++u) got_text.push_back(*u);
  for (const uint16_t* u = context; *u; ++u) got_context.push_back(*u);
  EXPECT_EQ(Hex(got_text), Hex(c.expected_text)) << c.name;
  EXPECT_EQ(Hex(got_context), Hex(c.expected_context)) << c.name;
  EXPECT_EQ(count, c.expected_count) << c.name;
}

TEST(CombineWithContextTest, EachRule) {
  // The number in a name is the rule expected to apply. Where two could match, the row shows which
  // one wins: a tsheg after GA and tsheg also fits rule 8, but rule 7 must take it and erase one
  // unit, and subjoined RA, U+0F71, U+0F80 must become U+0F77 with count 2, not stop at U+0F81
  // with count 1. The rows "not" and "no rule" fix where a rule ends.
  const CombineCase cases[] = {
      {"1 shad after NGA, tsheg", u"\u0F44\u0F0B", u"\u0F0D", u"\u0F0C\u0F0D", u"\u0F44", 1},
      {"2 shad after NGA", u"\u0F44", u"\u0F0D", u"\u0F0C\u0F0D", u"\u0F44", 0},
      {"3 shad, shad", u"\u0F0D", u"\u0F0D", u"\u0F0E", u"", 1},
      {"4 e, e", u"\u0F40\u0F7A", u"\u0F7A", u"\u0F7B", u"\u0F40", 1},
      {"5 o, o", u"\u0F7C", u"\u0F7C", u"\u0F7D", u"", 1},
      {"6 tsheg after shad", u"\u0F40\u0F0D", u"\u0F0B", u" ", u"", 0},
      {"6 tsheg after rin chen spungs shad", u"\u0F11", u"\u0F0B", u" ", u"", 0},
      {"6 tsheg after sbrul shad", u"\u0F08", u"\u0F0B", u" ", u"", 0},
      {"6 tsheg after bsdus rtags", u"\u0F34", u"\u0F0B", u" ", u"", 0},
      {"6 tsheg after rdel nag gsum", u"\u0FCF", u"\u0F0B", u" ", u"", 0},
      {"7 tsheg after GA, tsheg", u"\u0F42\u0F0B", u"\u0F0B", u" ", u"", 1},
      {"8 tsheg after tsheg", u"\u0F40\u0F0B", u"\u0F0B", u" ", u"", 0},
      {"8 tsheg after space", u" ", u"\u0F0B", u" ", u"", 0},
      {"9 tsheg ends the syllable", u"\u0F40", u"\u0F0B", u"\u0F0B", u"", 0},
      {"9 tsheg bstar after halanta", u"\u0F40\u0F84", u"\u0F0C", u"\u0F0C", u"", 0},
      {"9 not after GA", u"\u0F42", u"\u0F0B", u"\u0F0B", u"\u0F42", 0},
      {"9 not after NGA", u"\u0F44", u"\u0F0B", u"\u0F0B", u"\u0F44", 0},
      {"9 tsheg bstar not after NGA", u"\u0F44", u"\u0F0C", u"\u0F0C", u"\u0F44", 0},
      {"10 consonant under halanta", u"\u0F66\u0F84", u"\u0F40", u"\u0F90", u"\u0F66", 1},
      {"10 with the aspirate merge", u"\u0F42\u0F84", u"\u0F67", u"\u0F43", u"", 2},
      {"10 merge on a subjoined base", u"\u0F63\u0F92\u0F84", u"\u0F67", u"\u0F93", u"\u0F63", 2},
      {"10 lone halanta, no merge", u"\u0F84", u"\u0F67", u"\u0FB7", u"", 1},
      {"10 two-unit text keeps its halanta", u"\u0F84", u"\u0F63\u0F84", u"\u0FB3\u0F84", u"", 1},
      {"11 subjoined HA merges", u"\u0F42\u0F84", u"\u0FB7", u"\u0F43", u"", 2},
      {"11 KA is no base", u"\u0F40\u0F84", u"\u0FB7", u"\u0FB7", u"\u0F40", 1},
      {"12 aspirate", u"\u0F51", u"\u0FB7", u"\u0F52", u"", 1},
      {"12 subjoined aspirate", u"\u0F40\u0FAB", u"\u0FB7", u"\u0FAC", u"\u0F40", 1},
      {"12 not a base", u"\u0F40", u"\u0FB7", u"\u0FB7", u"\u0F40", 0},
      {"13 vocalic RR", u"\u0F40\u0FB2\u0F71", u"\u0F80", u"\u0F77", u"\u0F40", 2},
      {"14 vocalic LL", u"\u0FB3\u0F71", u"\u0F80", u"\u0F79", u"", 2},
      {"15 reversed II", u"\u0F40\u0F71", u"\u0F80", u"\u0F81", u"\u0F40", 1},
      {"16 vocalic R", u"\u0FB2", u"\u0F80", u"\u0F76", u"", 1},
      {"17 vocalic L", u"\u0FB3", u"\u0F80", u"\u0F78", u"", 1},
      {"18 II", u"\u0F71", u"\u0F72", u"\u0F73", u"", 1},
      {"19 UU", u"\u0F71", u"\u0F74", u"\u0F75", u"", 1},
      {"20 yig mgo after initial, closing", u"\u0F04\u0F05", u"\u0F04", u"\u0F05", u"\u0F04\u0F05",
       0},
      {"21 yig mgo after initial", u"\u0F04", u"\u0F04", u"\u0F05", u"\u0F04", 0},
      {"22 sna ldan twice", u"\u0F83", u"\u0F83", u"\u0F35", u"", 1},
      {"23 rjes su nga ro twice", u"\u0F7E", u"\u0F7E", u"\u0F37", u"", 1},
      {"24 rdel dkar gsum", u"\u0F1B", u"\u0F1A", u"\u0F1C", u"", 1},
      {"25 rdel dkar gnyis", u"\u0F1A", u"\u0F1A", u"\u0F1B", u"", 1},
      {"26 rdel nag gsum", u"\u0F1E", u"\u0F1D", u"\u0FCF", u"", 1},
      {"27 rdel nag gnyis", u"\u0F1D", u"\u0F1D", u"\u0F1E", u"", 1},
      {"28 rdel dkar rdel nag", u"\u0F1A", u"\u0F1D", u"\u0F1F", u"", 1},
      {"no rule: vowel after halanta", u"\u0F40\u0F84", u"\u0F72", u"\u0F72", u"\u0F40\u0F84", 0},
      {"no rule: fixed-form RA after halanta", u"\u0F84", u"\u0FBC", u"\u0FBC", u"\u0F84", 0},
      {"no rule: shad after other tsheg", u"\u0F40\u0F0B", u"\u0F0D", u"\u0F0D", u"\u0F40\u0F0B",
       0},
      {"no rule: yig mgo after two closing", u"\u0F05\u0F05", u"\u0F04", u"\u0F04", u"\u0F05\u0F05",
       0},
      {"empty context", u"", u"\u0F40", u"\u0F40", u"", 0},
      {"empty text", u"\u0F84", u"", u"", u"\u0F84", 0},
  };
  // The checks are EXPECTs, so a failing row is reported by its name and the remaining rows still
  // run.
  for (const CombineCase& c : cases) ExpectCombine(c);
}

TEST(CombineWithContextTest, AddsToTheCountItIsGiven) {
  uint16_t context[kContextCapacity] = {0x0F0D};
  uint16_t output[kOutputBufferUnits] = {0x0F0D};
  // Starts above zero to tell adding from assigning: shad after shad erases one unit, so 3 becomes
  // 4, while an assignment would leave 1.
  uint32_t count = 3;
  CombineWithContext(context, output, &count);
  EXPECT_EQ(count, 4u);
}

// Sixty units are set: 58 times KA, then GA and the halanta. HA must merge with that last pair
// into U+0F43 and take both away, leaving 58. A rule that read from the front would meet KA, KA
// instead.
TEST(CombineWithContextTest, LooksOnlyAtTheLastTwoUnits) {
  uint16_t context[kContextCapacity] = {};
  for (int i = 0; i < 58; ++i) context[i] = 0x0F40;
  context[58] = 0x0F42;
  context[59] = 0x0F84;
  uint16_t output[kOutputBufferUnits] = {0x0F67};
  uint32_t count = 0;
  CombineWithContext(context, output, &count);
  EXPECT_EQ(output[0], 0x0F43);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(TextLength(context), 58u);
}

struct KeysCase {
  const char* keys;
  // One entry for each key pressed, as "count text | context after the key". For `gah` the last
  // entry "2 0F43 | 0F43" means that GA and the halanta are erased, GHA is typed, and GHA alone is
  // now the context.
  Trace trace;
};

TEST(JolaComposerTest, KeySequences) {
  // Unlike the rule table, these rows show results feeding later keys. In `///` the second shad
  // turns the pair into U+0F0E, so the third finds no single shad before it and types a plain one.
  // In `>kahw` the HA replaces the halanta but does not merge, since subjoined KA is no base for
  // an aspirate.
  const KeysCase cases[] = {
      {"gah", {"0 0F42 | 0F42", "0 0F84 | 0F42 0F84", "2 0F43 | 0F43"}},
      {"gH", {"0 0F42 | 0F42", "1 0F43 | 0F43"}},
      {"<gah",
       {"0 0F63 0F84 | 0F63 0F84", "1 0F92 | 0F63 0F92", "0 0F84 | 0F63 0F92 0F84",
        "2 0F93 | 0F63 0F93"}},
      {"sak", {"0 0F66 | 0F66", "0 0F84 | 0F66 0F84", "1 0F90 | 0F66 0F90"}},
      {"?k", {"0 0F66 0F84 | 0F66 0F84", "1 0F90 | 0F66 0F90"}},
      {">kahw",
       {"0 0F62 0F84 | 0F62 0F84", "1 0F90 | 0F62 0F90", "0 0F84 | 0F62 0F90 0F84",
        "1 0FB7 | 0F62 0F90 0FB7", "0 0F5D | 0F62 0F90 0FB7 0F5D"}},
      {"ah", {"0 0F84 | 0F84", "1 0FB7 | 0FB7"}},
      {"kakaka",
       {"0 0F40 | 0F40", "0 0F84 | 0F40 0F84", "1 0F90 | 0F40 0F90", "0 0F84 | 0F40 0F90 0F84",
        "1 0F90 | 0F40 0F90 0F90", "0 0F84 | 0F40 0F90 0F90 0F84"}},
      {"k\"i", {"0 0F40 | 0F40", "0 0F71 | 0F40 0F71", "1 0F73 | 0F40 0F73"}},
      {"k\"_", {"0 0F40 | 0F40", "0 0F71 | 0F40 0F71", "1 0F81 | 0F40 0F81"}},
      {".\"_", {"0 0FB2 | 0FB2", "0 0F71 | 0FB2 0F71", "2 0F77 | 0F77"}},
      {"._", {"0 0FB2 | 0FB2", "1 0F76 | 0F76"}},
      {"ee", {"0 0F7A | 0F7A", "1 0F7B | 0F7B"}},
      {"oo", {"0 0F7C | 0F7C", "1 0F7D | 0F7D"}},
      {"==", {"0 0F83 | 0F83", "1 0F35 | 0F35"}},
      {"++", {"0 0F7E | 0F7E", "1 0F37 | 0F37"}},
      {"@@@@",
       {"0 0F04 | 0F04", "0 0F05 | 0F04 0F05", "0 0F05 | 0F04 0F05 0F05",
        "0 0F04 | 0F04 0F05 0F05 0F04"}},
      {"///", {"0 0F0D | 0F0D", "1 0F0E | 0F0E", "0 0F0D | 0F0E 0F0D"}},
      {"f/", {"0 0F44 | 0F44", "0 0F0C 0F0D | 0F44 0F0C 0F0D"}},
      {"g  ", {"0 0F42 | 0F42", "0 0F0B | 0F42 0F0B", "1 0020 | 0020"}},
      {"k  ", {"0 0F40 | 0F40", "0 0F0B | 0F0B", "0 0020 | 0020"}},
      {"/  ", {"0 0F0D | 0F0D", "0 0020 | 0020", "0 0020 | 0020"}},
      {"g/", {"0 0F42 | 0F42", "0 0F0D | 0F42 0F0D"}},
      {"a ", {"0 0F84 | 0F84", "0 0F0B | 0F0B"}},
      // A tsheg after NGA keeps the syllable open, so a shad replaces it.
      {"f /", {"0 0F44 | 0F44", "0 0F0B | 0F44 0F0B", "1 0F0C 0F0D | 0F44 0F0C 0F0D"}},
      {"f`", {"0 0F44 | 0F44", "0 0F0C | 0F44 0F0C"}},
      {"f  ", {"0 0F44 | 0F44", "0 0F0B | 0F44 0F0B", "0 0020 | 0020"}},
  };
  // Whole traces are compared, so a missing or an extra entry fails as well as a wrong one.
  for (const KeysCase& c : cases)
    EXPECT_EQ(TypeKeys(KeyboardType::Jola, c.keys), c.trace) << c.keys;
}

// The context forgets a finished syllable but the editor must not. After `<gah` the text is 0F63
// 0F93; the space adds a tsheg and empties the context, and `k"i` then erases only its own U+0F71
// to type U+0F73.
TEST(JolaComposerTest, EditorShowsTheComposedText) {
  Typist typist(KeyboardType::Jola);
  TypeKeys(typist, "<gah k\"i");
  EXPECT_EQ(Hex(typist.host().text), "0F63 0F93 0F0B 0F40 0F73");
}

TEST(JolaComposerTest, KeylessRowTypesNothing) {
  uint16_t context[kContextCapacity] = {0x0F40, 0x0F84};
  // The buffer and the count below start with values that are not zero, so the checks fail unless
  // the call itself writes an empty text and a count of 0.
  uint16_t output[kOutputBufferUnits] = {0xFFFF};
  uint32_t count = 7;
  ConvertToJola(0, 14, context, output, &count);
  EXPECT_EQ(output[0], 0);
  // The composer sets the count afresh, whereas CombineWithContext adds to the one it is given.
  EXPECT_EQ(count, 0u);
  // KA and its open halanta survive, so a key that types nothing does not end the syllable.
  EXPECT_EQ(TextLength(context), 2u);
}

}  // namespace
