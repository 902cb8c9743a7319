/*
 * Holds the texts and US characters of the keys by scan code, and derives two compact forms from
 * them at compile time: a bit set of the keys that have a character, and a narrow array of the
 * characters alone. Both are computed from KeyTable, so an edit to a row carries over to them.
 * Lookups at run time copy a fixed number of units, which is sound only because a compile-time
 * check covers each text in the table.
 */
#include "engine/keytable.h"

namespace varnex {

// Rows with no key (Escape, Backspace, Tab, Enter, Control, both Shifts, the
// numeric-pad asterisk, Alt and scan code 0) are all zero.
constexpr KeyTableRow KeyTable[kKeyTableRows] = {
    /*  0 */ {0, 0, {}, {}},
    /*  1 */ {0, 0, {}, {}},
    /*  2 */ {'1', '!', {0x0031}, {0x0F11}},
    /*  3 */ {'2', '@', {0x0032}, {0x0F04}},
    /*  4 */ {'3', '#', {0x0033}, {0x0020}},
    /*  5 */ {'4', '$', {0x0034}, {0x0F39}},
    /*  6 */ {'5', '%', {0x0035}, {0x0025}},
    /*  7 */ {'6', '^', {0x0036}, {0x0FBE}},
    /*  8 */ {'7', '&', {0x0037}, {0x0F3C}},
    /*  9 */ {'8', '*', {0x0038}, {0x0F3D}},
    /* 10 */ {'9', '(', {0x0039}, {0x0028}},
    /* 11 */ {'0', ')', {0x0030}, {0x0029}},
    /* 12 */ {'-', '_', {0x002D}, {0x0F80}},
    /* 13 */ {'=', '+', {0x0F83}, {0x0F7E}},
    /* 14 */ {0, 0, {}, {}},
    /* 15 */ {0, 0, {}, {}},
    /* 16 */ {'q', 'Q', {0x0F4A}, {0x0F4B}},
    /* 17 */ {'w', 'W', {0x0F5D}, {0x0FAD}},
    /* 18 */ {'e', 'E', {0x0F7A}, {0x0FBA}},
    /* 19 */ {'r', 'R', {0x0F62}, {0x0FBC}},
    /* 20 */ {'t', 'T', {0x0F4F}, {0x0F50}},
    /* 21 */ {'y', 'Y', {0x0F61}, {0x0FBB}},
    /* 22 */ {'u', 'U', {0x0F74}, {0x002C}},
    /* 23 */ {'i', 'I', {0x0F72}, {0x00D4}},
    /* 24 */ {'o', 'O', {0x0F7C}, {0x00D5}},
    /* 25 */ {'p', 'P', {0x0F54}, {0x0F55}},
    /* 26 */ {'[', '{', {0x005B}, {0x007B}},
    /* 27 */ {']', '}', {0x005D}, {0x007D}},
    /* 28 */ {0, 0, {}, {}},
    /* 29 */ {0, 0, {}, {}},
    /* 30 */ {'a', 'A', {0x0F84}, {0x0F68}},
    /* 31 */ {'s', 'S', {0x0F66}, {0x0F64}},
    /* 32 */ {'d', 'D', {0x0F51}, {0x0F5B}},
    /* 33 */ {'f', 'F', {0x0F44}, {0x0020}},
    /* 34 */ {'g', 'G', {0x0F42}, {0x0020}},
    /* 35 */ {'h', 'H', {0x0F67}, {0x0FB7}},
    /* 36 */ {'j', 'J', {0x0F47}, {0x0020}},
    /* 37 */ {'k', 'K', {0x0F40}, {0x0F41}},
    /* 38 */ {'l', 'L', {0x0F63}, {0x0FB3}},
    /* 39 */ {';', ':', {0x003B}, {0x0F7F}},
    /* 40 */ {'\'', '"', {0x0F60}, {0x0F71}},
    /* 41 */ {'`', '~', {0x0F0C}, {0x0F38}},
    /* 42 */ {0, 0, {}, {}},
    /* 43 */ {'\\', '|', {0x0F14}, {0x0F08}},
    /* 44 */ {'z', 'Z', {0x0F5F}, {0x0F5E}},
    /* 45 */ {'x', 'X', {0x0F59}, {0x0F5A}},
    /* 46 */ {'c', 'C', {0x0F45}, {0x0F46}},
    /* 47 */ {'v', 'V', {0x0F4C}, {0x0F4E}},
    /* 48 */ {'b', 'B', {0x0F56}, {0x0F82}},
    /* 49 */ {'n', 'N', {0x0F53}, {0x0F49}},
    /* 50 */ {'m', 'M', {0x0F58}, {0x0F65}},
    /* 51 */ {',', '<', {0x0FB1}, {0x0F63, 0x0F84}},
    /* 52 */ {'.', '>', {0x0FB2}, {0x0F62, 0x0F84}},
    /* 53 */ {'/', '?', {0x0F0D}, {0x0F66, 0x0F84}},
    /* 54 */ {0, 0, {}, {}},
    /* 55 */ {0, 0, {}, {}},
    /* 56 */ {0, 0, {}, {}},
    /* 57 */ {' ', ' ', {0x0F0B}, {0x0020}},
};

namespace {

// A text is copied as kKeyTextCopyUnits units, its terminator and zero padding
// included, without looking for its end.
constexpr uint32_t kKeyTextCopyUnits = 4;

constexpr bool TextFitsTheCopy(const uint16_t* text) {
  uint32_t length = 0;
  while (length < kOutputBufferUnits && text[length] != 0) ++length;
  // The terminator must lie inside the copied units, so three units is the longest text that
  // passes. The shifted comma key, 0x0F63 0x0F84, has length 2 and is copied with two zeros behind
  // it.
  if (length >= kKeyTextCopyUnits) return false;
  for (uint32_t i = length; i < kOutputBufferUnits; ++i) {
    if (text[i] != 0) return false;
  }
  return true;
}

constexpr bool TextsFitTheCopy() {
  for (const KeyTableRow& row : KeyTable) {
    if (!TextFitsTheCopy(row.text) || !TextFitsTheCopy(row.shifted_text)) return false;
  }
  return true;
}
// A row that breaks the rule stops the build; otherwise LookupKeyText would hand out a text cut
// short or without its terminator.
static_assert(TextsFitTheCopy(), "texts shorter than kKeyTextCopyUnits, zero after the end");

constexpr uint64_t KeysWithEnglishOf(bool shifted) {
  uint64_t keys = 0;
  for (uint32_t scan = 0; scan < kKeyTableRows; ++scan) {
    const char english = shifted ? KeyTable[scan].shifted_english : KeyTable[scan].english;
    // The one is widened to 64 bits before the shift because scan codes run up to 57. Key 1 (scan
    // code 2) sets bit 2, the space bar bit 57.
    if (english != 0) keys |= uint64_t{1} << scan;
  }
  return keys;
}

}  // namespace

// The order must match HasEnglish, which reads index 1 for Shift.
const uint64_t KeysWithEnglish[2] = {KeysWithEnglishOf(false), KeysWithEnglishOf(true)};

namespace {

constexpr KeyAsciiTable MakeKeyAscii() {
  // Zeroed first, so the columns from 58 to 63, which have no row in KeyTable, hold 0.
  KeyAsciiTable ascii{};
  for (uint32_t scan = 0; scan < kKeyTableRows; ++scan) {
    ascii.rows[0][scan] = KeyTable[scan].english;
    ascii.rows[1][scan] = KeyTable[scan].shifted_english;
  }
  return ascii;
}

}  // namespace

constexpr KeyAsciiTable KeyAscii = MakeKeyAscii();

int LookupKeyText(int32_t shift, uint32_t scan, uint16_t* destination) {
  if (scan >= kKeyTableRows) {  // beyond the table: like a row without a key
    // Only the first unit is written here; the rest of destination keeps its old contents, so
    // readers must stop at the first zero.
    destination[0] = 0;
    return 1;
  }
  // Any nonzero shift selects the shifted text. A row without a key needs no test of its own: its
  // zeros are copied and give the empty text.
  const uint16_t* text = shift != 0 ? KeyTable[scan].shifted_text : KeyTable[scan].text;
  // A copy of constant size is a single move, also where no C library is linked.
  __builtin_memcpy(destination, text, kKeyTextCopyUnits * sizeof(uint16_t));
  return 1;
}

}  // namespace varnex
