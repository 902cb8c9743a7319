/*
 * Checks how a scan code and a Shift state select an ASCII character or a Tibetan text, and that
 * the table behind these lookups is consistent from row to row.
 */
#include "engine/keytable.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace varnex;

namespace {

// The last row is 57, so 58 is the first code past the end, and UINT32_MAX would show an index
// that wraps or turns negative. The rest are the ten rows without a key.
TEST(KeyToAsciiTest, OutOfTableAndKeylessRowsGiveZero) {
  for (int32_t shift : {0, 1}) {
    for (uint32_t scan : {58u, 100u, UINT32_MAX, 0u, 1u, 14u, 15u, 28u, 29u, 42u, 54u, 55u, 56u}) {
      EXPECT_EQ(KeyToAscii(shift, scan), 0) << "scan " << scan << " shift " << shift;
    }
  }
}

// Shift is tested against zero, so negative values count as pressed too.
TEST(KeyToAsciiTest, AnyNonzeroShiftSelectsTheShiftedColumn) {
  EXPECT_EQ(KeyToAscii(0, 16), 'q');
  EXPECT_EQ(KeyToAscii(1, 16), 'Q');
  EXPECT_EQ(KeyToAscii(-1, 16), 'Q');
  EXPECT_EQ(KeyToAscii(INT32_MIN, 40), '"');
  EXPECT_EQ(KeyToAscii(0, 57), ' ');
  EXPECT_EQ(KeyToAscii(1, 57), ' ');
  EXPECT_EQ(KeyToAscii(0, 43), '\\');
  EXPECT_EQ(KeyToAscii(1, 41), '~');
}

TEST(LookupKeyTextTest, CopiesTextWithTerminator) {
  struct Case {
    int32_t shift;
    uint32_t scan;
    std::u16string expected;
  };
  const Case cases[] = {
      {1, 53, u"\u0F66\u0F84"},
      {0, 53, u"\u0F0D"},
      {0, 57, u"\u0F0B"},
      {1, 57, u" "},
      {1, 22, u","},
      {1, 23, u"\u00D4"},
      {0, 2, u"1"},
      {0, 14, u""},
  };
  for (const Case& c : cases) {
    uint16_t destination[kOutputBufferUnits];
    // Filled with nonzero units so that the terminator has to come from the call.
    for (uint16_t& unit : destination) unit = 0xFFFF;
    // The result is 1 even for the keyless row 14, whose text is empty; callers can't use it to
    // detect a missing key.
    EXPECT_EQ(LookupKeyText(c.shift, c.scan, destination), 1);
    std::u16string got;
    for (uint32_t i = 0; i < kOutputBufferUnits && destination[i] != 0; ++i)
      got.push_back(destination[i]);
    EXPECT_EQ(got, c.expected) << "scan " << c.scan << " shift " << c.shift;
    EXPECT_EQ(destination[c.expected.size()], 0) << "terminator for scan " << c.scan;
  }
}

TEST(KeyTableTest, RowsAreWholeKeysOrEmpty) {
  int keys = 0;
  for (uint32_t scan = 0; scan < kKeyTableRows; ++scan) {
    const KeyTableRow& row = KeyTable[scan];
    // The unshifted character decides whether a row has a key, and the other three columns must
    // agree with it.
    const bool has_key = row.english != 0;
    EXPECT_EQ(row.shifted_english != 0, has_key) << scan;
    EXPECT_EQ(row.text[0] != 0, has_key) << scan;
    EXPECT_EQ(row.shifted_text[0] != 0, has_key) << scan;
    for (const uint16_t* text : {row.text, row.shifted_text}) {
      EXPECT_EQ(text[2], 0) << "texts are at most two units, scan " << scan;
      for (uint32_t i = 3; i < kOutputBufferUnits; ++i) EXPECT_EQ(text[i], 0) << scan;
    }
    keys += has_key ? 1 : 0;
  }
  EXPECT_EQ(keys, 48);  // 58 rows less the ten keyless ones
}

}  // namespace
