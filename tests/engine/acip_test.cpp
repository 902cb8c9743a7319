/*
 * Checks the ACIP composer from three sides: key sequences typed through a simulated editor,
 * direct ConvertToAcip calls on hand-built contexts, and the token table with its lookup. For each
 * key the composer gives the units to type and the number of units to erase before them, and
 * brings the context up to date. It also remembers the token being typed between calls, so the
 * tests that call it directly begin with ResetAcipState.
 */
#include "engine/acip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/context.h"
#include "typing.h"

using namespace varnex;

namespace {

using varnex::test::ContextText;
using varnex::test::Hex;
using varnex::test::TypeKeys;
using varnex::test::Widen;
using Trace = std::vector<std::string>;

// The trace holds one entry per key: the number of units erased, the units typed, then after the
// bar the context left behind. In "kha " the h erases 2 units, KA and its halanta, and types 0F41
// 0F84; the a then erases 1, the halanta, and types nothing.
struct KeysCase {
  const char* keys;
  Trace trace;
};

TEST(AcipComposerTest, KeySequences) {
  // The separators differ in what they do to the open halanta. In "k-y" the hyphen erases it, so y
  // comes as the full letter 0F61. In "k+h" the plus leaves it and only ends the token, so h
  // replaces the halanta with the subjoined 0FB7 instead of growing k into "kh".
  const KeysCase cases[] = {
      {"kha ", {"0 0F40 0F84 | 0F40 0F84", "2 0F41 0F84 | 0F41 0F84", "1 | 0F41", "0 0F0B | 0F0B"}},
      {"dzh", {"0 0F51 0F84 | 0F51 0F84", "2 0F5B 0F84 | 0F5B 0F84", "2 0F5C 0F84 | 0F5C 0F84"}},
      {"k'i", {"0 0F40 0F84 | 0F40 0F84", "1 0F71 | 0F40 0F71", "1 0F73 | 0F40 0F73"}},
      {"k'a", {"0 0F40 0F84 | 0F40 0F84", "1 0F71 | 0F40 0F71", "0 | "}},
      {"'i", {"0 0F60 0F84 | 0F60 0F84", "1 0F72 | 0F60 0F72"}},
      {"k\"i", {"0 0F40 0F84 | 0F40 0F84", "1 0F71 | 0F40 0F71", "1 0F73 | 0F40 0F73"}},
      {"ee", {"0 0F7A | 0F7A", "1 0F7B | 0F7B"}},
      {"aa", {"0 0F68 0F84 | 0F68 0F84", "1 | 0F68"}},
      {"k-y", {"0 0F40 0F84 | 0F40 0F84", "1 | 0F40", "0 0F61 0F84 | 0F40 0F61 0F84"}},
      {"k\\h", {"0 0F40 0F84 | 0F40 0F84", "0 | 0F40 0F84", "1 0FB7 0F84 | 0F40 0FB7 0F84"}},
      {"k+h", {"0 0F40 0F84 | 0F40 0F84", "0 | 0F40 0F84", "1 0FB7 0F84 | 0F40 0FB7 0F84"}},
      {"kx", {"0 0F40 0F84 | 0F40 0F84", "0 | 0F40 0F84"}},
      {"//", {"0 0F3C | ", "0 0F3D | "}},
      {"k/", {"0 0F40 0F84 | 0F40 0F84", "1 0F3C | "}},
      {"k,", {"0 0F40 0F84 | 0F40 0F84", "1 0F0D | 0F40 0F0D"}},
      // A growing token is stacked again under the halanta its shorter form
      // was stacked under.
      {"kts",
       {"0 0F40 0F84 | 0F40 0F84", "1 0F9F 0F84 | 0F40 0F9F 0F84", "2 0FAA 0F84 | 0F40 0FAA 0F84"}},
      {"rny",
       {"0 0F62 0F84 | 0F62 0F84", "1 0FA3 0F84 | 0F62 0FA3 0F84", "2 0F99 0F84 | 0F62 0F99 0F84"}},
      {"skSH",
       {"0 0F66 0F84 | 0F66 0F84", "1 0F90 0F84 | 0F66 0F90 0F84", "2 0FB9 0F84 | 0F66 0FB9 0F84",
        "2 0FB9 0F84 | 0F66 0FB9 0F84"}},
  };
  for (const KeysCase& c : cases)
    EXPECT_EQ(TypeKeys(KeyboardType::Acip, c.keys), c.trace) << c.keys;
}

TEST(AcipComposerTest, WordsAndStacks) {
  struct Case {
    const char* keys;
    std::u16string text;
  };
  // Only the final text counts here. The hyphen in "b-kra" keeps the prefix out of the stack,
  // while "rtza" stacks without any sign. Escapes are used where the exact units matter: "gha"
  // must give the single unit 0F43, not a letter followed by a subjoined one.
  const Case cases[] = {
      {"b-kra shis b-de leg-s,", u"བཀྲ་ཤིས་བདེ་ལེགས།"},
      {"rnying ", u"རྙིང་"},
      {"sngon ", u"སྔོན་"},
      {"rtza ", u"རྩ་"},
      {"rdzong ", u"རྫོང་"},
      {"hpha ", u"ཧྥ་"},
      {"b-sgrub-s ", u"བསྒྲུབས་"},
      {"gha ", u"\u0F43\u0F0B"},
      {"ka'i ", u"ཀའི་"},
      {"k'i ", u"\u0F40\u0F73\u0F0B"},
  };
  for (const Case& c : cases) {
    Typist typist(KeyboardType::Acip);
    TypeKeys(typist, c.keys);
    EXPECT_EQ(Hex(typist.host().text), Hex(c.text)) << c.keys;
  }
}

TEST(AcipComposerTest, TokenDoesNotGrowAcrossAnEmptiedContext) {
  Typist typist(KeyboardType::Acip);
  TypeKeys(typist, "k");
  KeyEvent click{KeyEventKind::LeftButtonDown, 1, 0, false, false};
  // The click empties the context, so the pending "k" no longer has text to replace. The h must
  // erase nothing and type its own letter, 0F67, not 0F41.
  typist.host().Handle(click);
  EXPECT_EQ(TypeKeys(typist, "h"), (Trace{"0 0F67 0F84 | 0F67 0F84"}));
}

TEST(AcipComposerTest, GrowingTokenOnAShortenedContextErasesWhatIsLeft) {
  ResetAcipState();
  uint16_t context[kContextCapacity] = {};
  uint16_t output[kOutputBufferUnits] = {};
  uint32_t count = 0;
  ConvertToAcip(0, 37, context, output, &count);  // k
  context[1] = 0;                                 // another party cut it to KA
  ConvertToAcip(0, 35, context, output, &count);  // h
  // The k had typed two units, but only one is left in the context. Erasing two would take a unit
  // that does not belong to the token.
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(output[0], 0x0F41);
  EXPECT_EQ(output[1], 0x0F84);
  EXPECT_EQ(context[0], 0x0F41);
  EXPECT_EQ(context[1], 0x0F84);
  EXPECT_EQ(context[2], 0);
}

TEST(AcipComposerTest, RestoredUnitThatDoesNotMergeIsTypedAgain) {
  // A context that ends in E typed by another party: ACIP "e" folds it into
  // EE; the token then grows to "ee", which is E followed by EE when merged
  // afresh.
  ResetAcipState();
  uint16_t context[kContextCapacity] = {0x0F7A, 0};
  uint16_t output[kOutputBufferUnits] = {};
  uint32_t count = 0;
  ConvertToAcip(0, 18, context, output, &count);  // e
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(Hex(std::u16string(output, output + 2)), "0F7B 0000");
  ConvertToAcip(0, 18, context, output, &count);  // e
  // Only the single EE is there to erase, yet two units are typed: the E that the first key folded
  // in must come back in front of the new EE.
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(Hex(std::u16string(output, output + 3)), "0F7A 0F7B 0000");
  EXPECT_EQ(Hex(std::u16string(context, context + 3)), "0F7A 0F7B 0000");
}

// The state is reset once, before the loop, while every call gets an empty context. That is why
// the slash goes on alternating its brackets from call to call, yet no call may ask for an
// erasure.
TEST(AcipComposerTest, LabellingCallsWithFreshContexts) {
  ResetAcipState();
  struct Case {
    int32_t shift;
    uint32_t scan;
    std::u16string output;
  };
  const Case cases[] = {
      {0, 16, u""},                   // q: no key
      {0, 43, u"\u0F84"},             // backslash
      {1, 4, u"\u0F04\u0F05\u0F05"},  // #
      {1, 13, u""},                   // +
      {0, 14, u""},                   // Backspace has no character
      {0, 53, u"\u0F3C"},             // / alternates its brackets
      {0, 53, u"\u0F3D"},
      {0, 53, u"\u0F3C"},
      {1, 35, u"\u0FB7"},        // H
      {0, 37, u"\u0F40\u0F84"},  // k
  };
  for (const Case& c : cases) {
    uint16_t context[kContextCapacity] = {};
    uint16_t output[kOutputBufferUnits] = {};
    // Starts at a wrong value, so the check for 0 proves that the composer sets it even for keys
    // that type nothing.
    uint32_t count = 99;
    ConvertToAcip(c.shift, c.scan, context, output, &count);
    std::u16string got;
    for (const uint16_t* u = output; *u; ++u) got.push_back(*u);
    EXPECT_EQ(Hex(got), Hex(c.output)) << "scan " << c.scan << " shift " << c.shift;
    EXPECT_EQ(count, 0u) << "scan " << c.scan;
  }
}

TEST(LookupAcipTokenTest, FindsExactKeysOnly) {
  uint16_t output[kOutputBufferUnits] = {0x41};
  EXPECT_EQ(LookupAcipToken("kh", output), 1);
  EXPECT_EQ(Hex(std::u16string(output, output + 3)), "0041 0F41 0F84");  // appended
  EXPECT_EQ(output[3], 0);
  // Matching is exact and depends on case, and a failed lookup must leave the output as it was.
  // The hyphen and the slash have no row, although they act as keys in the sequences above.
  for (const char* token : {"", "KH", "kSHa", "f", "q", "-", "/", "A"}) {
    uint16_t untouched[kOutputBufferUnits] = {0x42};
    EXPECT_EQ(LookupAcipToken(token, untouched), 0) << token;
    EXPECT_EQ(untouched[0], 0x42);
    EXPECT_EQ(untouched[1], 0);
  }
  uint16_t plus[kOutputBufferUnits] = {};
  // The return value, not the output, tells whether a token was found.
  EXPECT_EQ(LookupAcipToken("+", plus), 1);  // a key with an empty text
  EXPECT_EQ(plus[0], 0);
}

TEST(AcipTableTest, KeysGroupedLongestFirstAndUnique) {
  // Starting at 5 also limits the first key, and through the descending order every later one, to
  // five characters.
  size_t previous = 5;
  for (int row = 0; row < kAcipRows; ++row) {
    const size_t length = std::strlen(AcipTable[row].key);
    ASSERT_GE(length, 1u) << row;
    EXPECT_LE(length, previous) << "row " << row;
    previous = length;
    for (int other = 0; other < row; ++other) {
      EXPECT_STRNE(AcipTable[row].key, AcipTable[other].key) << row;
    }
  }
  // The table has one more row after the kAcipRows counted ones, with an empty key that marks its
  // end.
  EXPECT_EQ(AcipTable[kAcipRows].key[0], 0);
  EXPECT_EQ(std::strlen(AcipTerminators), 45u);
}

}  // namespace
