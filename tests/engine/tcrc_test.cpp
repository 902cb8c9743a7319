/*
 * Checks the TCRC composer key by key. Two tables give the text of a key in an empty editor and
 * the subjoined form it takes right after a halanta; the tests build the expected traces from
 * them, and a list of longer sequences covers what depends on more than one earlier key. A trace
 * entry reads "count text | context": units erased, units typed, and the context afterwards. Two
 * further tests call ConvertToTcrc directly, for input that a string of characters does not
 * express.
 */
#include "engine/tcrc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "typing.h"

using namespace varnex;

namespace {

using varnex::test::Hex;
using varnex::test::TypeKeys;
using Trace = std::vector<std::string>;

struct KeyText {
  const char* key;
  // Separated by single spaces, exactly as a trace prints them, so the tests can paste the string
  // into an expected entry. A key may type two units, as `R` does with "0F62 0F84".
  const char* text;  // units in hex
};

// Every key, typed into an empty editor.
constexpr KeyText kEveryKey[] = {
    {"1", "0F21"},      {"!", "0F11"},      {"2", "0F22"},  {"@", "0F04"},      {"3", "0F23"},
    {"#", "0F04 0F05"}, {"4", "0F24"},      {"$", "0024"},  {"5", "0F25"},      {"%", "0025"},
    {"6", "0F26"},      {"^", "0FBE"},      {"7", "0F27"},  {"&", "0F3C"},      {"8", "0F28"},
    {"*", "0F3D"},      {"9", "0F29"},      {"(", "0028"},  {"0", "0F20"},      {")", "0029"},
    {"-", "0F80"},      {"_", "0F81"},      {"=", "0F83"},  {"+", "0F7E"},      {"q", "0F4A"},
    {"Q", "0F4B"},      {"w", "0F5D"},      {"W", "0FAD"},  {"e", "0F7A"},      {"E", "0F7B"},
    {"r", "0F62"},      {"R", "0F62 0F84"}, {"t", "0F4F"},  {"T", "0F50"},      {"y", "0F61"},
    {"Y", "002D"},      {"u", "0F74"},      {"U", "0F75"},  {"i", "0F72"},      {"I", "0F73"},
    {"o", "0F7C"},      {"O", "0F7D"},      {"p", "0F54"},  {"P", "0F55"},      {"[", "0027"},
    {"{", "0060"},      {"]", "002C"},      {"}", "002B"},  {"a", "0F84"},      {"A", "0F68"},
    {"s", "0F66"},      {"S", "0F64"},      {"d", "0F51"},  {"D", "0F5B"},      {"f", "0F44"},
    {"F", "0F52"},      {"g", "0F42"},      {"G", "0F43"},  {"h", "0F67"},      {"H", "0FB7"},
    {"j", "0F47"},      {"J", "0F5C"},      {"k", "0F40"},  {"K", "0F41"},      {"l", "0F63"},
    {"L", "0F63 0F84"}, {";", "0F4D"},      {":", "0F7F"},  {"'", "0F60"},      {"\"", "0F71"},
    {"`", "0F0C"},      {"~", "007E"},      {"\\", "0F14"}, {"|", "0F08"},      {"z", "0F5F"},
    {"Z", "0F5E"},      {"x", "0F59"},      {"X", "0F5A"},  {"c", "0F45"},      {"C", "0F46"},
    {"v", "0F4C"},      {"V", "0F4E"},      {"b", "0F56"},  {"B", "0F57"},      {"n", "0F53"},
    {"N", "0F49"},      {"m", "0F58"},      {"M", "0F65"},  {",", "0FB1"},      {"<", "0FB3"},
    {".", "0FB2"},      {">", "0F6A 0F84"}, {"/", "0F0D"},  {"?", "0F66 0F84"}, {" ", "0F0B"},
};

// The keys that, right after the halanta, erase it and type a subjoined form.
constexpr KeyText kAfterHalanta[] = {
    {"q", "0F9A"},      {"Q", "0F9B"}, {"w", "0FAD"},      {"r", "0FB2"},      {"R", "0FB2 0F84"},
    {"t", "0F9F"},      {"T", "0FA0"}, {"y", "0FB1"},      {"p", "0FA4"},      {"P", "0FA5"},
    {"A", "0FB8"},      {"s", "0FB6"}, {"S", "0FB4"},      {"d", "0FA1"},      {"D", "0FAB"},
    {"f", "0F94"},      {"F", "0FA2"}, {"g", "0F92"},      {"G", "0F93"},      {"h", "0FB7"},
    {"j", "0F97"},      {"J", "0FAC"}, {"k", "0F90"},      {"K", "0F91"},      {"l", "0FB3"},
    {"L", "0FB3 0F84"}, {";", "0F9D"}, {"'", "0FB0"},      {"z", "0FAF"},      {"Z", "0FAE"},
    {"x", "0FA9"},      {"X", "0FAA"}, {"c", "0F95"},      {"C", "0F96"},      {"v", "0F9C"},
    {"V", "0F9E"},      {"b", "0FA6"}, {"B", "0FA7"},      {"n", "0FA3"},      {"N", "0F99"},
    {"m", "0FA8"},      {"M", "0FB5"}, {">", "0FB2 0F84"}, {"?", "0FB6 0F84"},
};

TEST(TcrcComposerTest, EveryKeyShiftedAndUnshifted) {
  // The 48 keys of the table with and without Shift, but for Shift with the
  // space bar, which has a test of its own.
  ASSERT_EQ(std::size(kEveryKey), 95u);
  for (const KeyText& c : kEveryKey) {
    const Trace trace = TypeKeys(KeyboardType::Tcrc, c.key);
    // An ASSERT, because the next line reads trace[0] and must not do so on an empty trace.
    ASSERT_EQ(trace.size(), 1u) << c.key;
    // Starting from nothing, text and context are the same and nothing is erased: `#` gives "0
    // 0F04 0F05 | 0F04 0F05".
    EXPECT_EQ(trace[0], std::string("0 ") + c.text + " | " + c.text) << "key " << c.key;
  }
}

// The key `a` types the halanta, so typing it first puts each key of the table directly behind
// one. The three branches are the possible outcomes: the halanta is replaced, the syllable ends,
// or the key is simply appended.
TEST(TcrcComposerTest, EveryKeyAfterTheHalanta) {
  for (const KeyText& c : kEveryKey) {
    // Stays empty when the key has no row in kAfterHalanta, and the branches below take that to
    // mean that the halanta is kept.
    std::string stacked;
    for (const KeyText& s : kAfterHalanta) {
      // One side is made a std::string because comparing two const char pointers would compare
      // addresses, not characters.
      if (std::string(s.key) == c.key) stacked = s.text;
    }
    const Trace trace = TypeKeys(KeyboardType::Tcrc, std::string("a") + c.key);
    ASSERT_EQ(trace.size(), 2u) << c.key;
    if (!stacked.empty()) {
      // Only the halanta is erased, and the subjoined form takes its place in the context too:
      // `ak` ends with "1 0F90 | 0F90".
      EXPECT_EQ(trace[1], "1 " + stacked + " | " + stacked) << "key " << c.key;
    } else if (std::string(c.key) == " " || std::string(c.key) == "/") {
      // A tsheg or a shad ends the syllable: the halanta stays on screen.
      EXPECT_EQ(trace[1], std::string("0 ") + c.text + " | " + c.text) << "key " << c.key;
    } else {
      // Vowels, digits and signs come here, and also the keys that type a subjoined letter by
      // themselves, such as `H`: "0 0FB7 | 0F84 0FB7". A second `a` leaves two halantas.
      EXPECT_EQ(trace[1], std::string("0 ") + c.text + " | 0F84 " + c.text) << "key " << c.key;
    }
  }
}

struct KeysCase {
  const char* keys;
  Trace trace;
};

// Several rows have a counterpart in JOLA with another result. `gah` ends here as GA with a
// subjoined HA, "1 0FB7 | 0F42 0FB7", where JOLA makes the single unit U+0F43, and `ee` stays two
// signs.
TEST(TcrcComposerTest, KeySequences) {
  // An entry with nothing between count and bar types no text. In `g` and three spaces, the second
  // space gives "1 | 0F42": the tsheg is erased and GA is the context again, which is why the
  // third space types a tsheg once more.
  const KeysCase cases[] = {
      // Stacks under the halanta; subjoined keys and HA keep it, with no aspirate.
      {"sak", {"0 0F66 | 0F66", "0 0F84 | 0F66 0F84", "1 0F90 | 0F66 0F90"}},
      {"kaka",
       {"0 0F40 | 0F40", "0 0F84 | 0F40 0F84", "1 0F90 | 0F40 0F90", "0 0F84 | 0F40 0F90 0F84"}},
      {"ka.", {"0 0F40 | 0F40", "0 0F84 | 0F40 0F84", "0 0FB2 | 0F40 0F84 0FB2"}},
      {"gah", {"0 0F42 | 0F42", "0 0F84 | 0F42 0F84", "1 0FB7 | 0F42 0FB7"}},
      {"gH", {"0 0F42 | 0F42", "0 0FB7 | 0F42 0FB7"}},
      {"Rk", {"0 0F62 0F84 | 0F62 0F84", "1 0F90 | 0F62 0F90"}},
      {">k", {"0 0F6A 0F84 | 0F6A 0F84", "1 0F90 | 0F6A 0F90"}},
      {"kaR", {"0 0F40 | 0F40", "0 0F84 | 0F40 0F84", "1 0FB2 0F84 | 0F40 0FB2 0F84"}},
      {"ka ", {"0 0F40 | 0F40", "0 0F84 | 0F40 0F84", "0 0F0B | 0F0B"}},
      // No vowel or mark combines.
      {"ee", {"0 0F7A | 0F7A", "0 0F7A | 0F7A 0F7A"}},
      {"\"i", {"0 0F71 | 0F71", "0 0F72 | 0F71 0F72"}},
      {"@@", {"0 0F04 | 0F04", "0 0F04 | 0F04 0F04"}},
      // The shad: doubled it stays two shads; after NGA a tsheg comes first.
      {"//", {"0 0F0D | 0F0D", "0 0F0D | 0F0D"}},
      {"f/", {"0 0F44 | 0F44", "0 0F0B 0F0D | 0F0B 0F0D"}},
      {"saf/",
       {"0 0F66 | 0F66", "0 0F84 | 0F66 0F84", "1 0F94 | 0F66 0F94", "0 0F0B 0F0D | 0F0B 0F0D"}},
      {"f /", {"0 0F44 | 0F44", "0 0F0B | 0F0B", "0 0F0D | 0F0D"}},
      {"g/", {"0 0F42 | 0F42", "0 0F0D | 0F42 0F0D"}},
      // The space bar: a tsheg, also after a shad and after a tsheg; after GA
      // and a tsheg it takes the tsheg away, and the next one comes back.
      {"k  ", {"0 0F40 | 0F40", "0 0F0B | 0F0B", "0 0F0B | 0F0B"}},
      {"/ ", {"0 0F0D | 0F0D", "0 0F0B | 0F0B"}},
      {"g   ", {"0 0F42 | 0F42", "0 0F0B | 0F42 0F0B", "1 | 0F42", "0 0F0B | 0F42 0F0B"}},
      {"kag  ",
       {"0 0F40 | 0F40", "0 0F84 | 0F40 0F84", "1 0F92 | 0F40 0F92", "0 0F0B | 0F40 0F92 0F0B",
        "1 | 0F40 0F92"}},
      {"g k", {"0 0F42 | 0F42", "0 0F0B | 0F42 0F0B", "0 0F40 | 0F42 0F0B 0F40"}},
  };
  // The key string is printed on failure, since these rows have no name.
  for (const KeysCase& c : cases)
    EXPECT_EQ(TypeKeys(KeyboardType::Tcrc, c.keys), c.trace) << c.keys;
}

// Calls the composer directly because a space in a key string already stands for the bar without
// Shift, which types a tsheg. The first argument is the Shift state, the second the scan code.
TEST(TcrcComposerTest, ShiftWithTheSpaceBarTypesASpace) {
  uint16_t context[kContextCapacity] = {0x0F0D};
  uint16_t output[kOutputBufferUnits] = {};
  uint32_t count = 7;
  ConvertToTcrc(1, 57, context, output, &count);
  // Takes exactly one unit, so the terminator has to be checked on its own in the next line.
  EXPECT_EQ(Hex(std::u16string(output, output + 1)), "0020");
  EXPECT_EQ(output[1], 0);
  EXPECT_EQ(count, 0u);
}

TEST(TcrcComposerTest, RowsWithoutAKeyAndScanCodesBeyondTheTable) {
  // The largest 32-bit value is among the scan codes so that a table index taken without a bounds
  // check would show. Buffers are set up again for each one, so no call sees what an earlier one
  // left.
  for (uint32_t scan : {0u, 1u, 14u, 28u, 42u, 56u, 58u, 0xFFFFFFFFu}) {
    uint16_t context[kContextCapacity] = {0x0F40, 0x0F84};
    // Filled with a unit that is not zero, as is the count, to prove that the composer clears both
    // even when it has nothing to type.
    uint16_t output[kOutputBufferUnits] = {0x1234};
    uint32_t count = 7;
    ConvertToTcrc(0, scan, context, output, &count);
    EXPECT_EQ(output[0], 0) << scan;
    EXPECT_EQ(count, 0u) << scan;
    // The context is checked only for scan codes inside the table; for those beyond it the test
    // demands just an empty text and a count of 0.
    if (scan < kKeyTableRows) {
      EXPECT_EQ(context[1], 0x0F84) << "the context unchanged, scan " << scan;
    }
  }
}

}  // namespace
