// The key table: one row per PC scan code, tying a physical key to the
// English characters it types on a US keyboard and to its JOLA texts.
#pragma once

#include <cstdint>

#include "engine/context.h"

namespace varnex {

inline constexpr uint32_t kKeyTableRows = 58;

// Scan codes of keys that the table names no character for (Caps Lock lies
// beyond it), and of the space bar.
inline constexpr uint32_t kScanBackspace = 14;
inline constexpr uint32_t kScanEnter = 28;
inline constexpr uint32_t kScanLeftShift = 42;
inline constexpr uint32_t kScanRightShift = 54;
inline constexpr uint32_t kScanSpace = 57;
inline constexpr uint32_t kScanCapsLock = 58;

struct KeyTableRow {
  char english;          // unshifted US character, 0 when the row has no key
  char shifted_english;  // shifted US character, 0 when the row has no key
  uint16_t text[kOutputBufferUnits];
  uint16_t shifted_text[kOutputBufferUnits];
};

extern const KeyTableRow KeyTable[kKeyTableRows];

// The English characters of KeyTable alone, unshifted (rows[0]) and shifted
// (rows[1]), in rows of 64 so that the index needs no multiplication.
struct KeyAsciiTable {
  char rows[2][64];
};
static_assert(kKeyTableRows <= 64);
extern const KeyAsciiTable KeyAscii;

// The English character of the key, or 0 for rows without a key and for scan
// codes beyond the table (the comparison is unsigned). Inline: the
// transliterating composers ask it for every key.
inline char KeyToAscii(int32_t shift, uint32_t scan) {
  if (scan >= kKeyTableRows) return 0;
  return KeyAscii.rows[shift != 0 ? 1 : 0][scan];
}

// Which keys have an English character, as bits by scan code, unshifted
// ([0]) and shifted ([1]): the translator's test for every key going down
// and up, a load and a bit test where KeyToAscii indexes the wide rows.
static_assert(kKeyTableRows <= 64);
extern const uint64_t KeysWithEnglish[2];
[[gnu::always_inline]] inline bool HasEnglish(bool shift, uint32_t scan) {
  return scan < kKeyTableRows && ((KeysWithEnglish[shift ? 1 : 0] >> scan) & 1) != 0;
}

// The Tibetan digits setting: an ASCII digit as the first unit of a key's text
// becomes the Tibetan digit U+0F20 to U+0F29; any other text is left alone.
inline constexpr uint16_t kTibetanDigitZero = 0x0F20;
[[gnu::always_inline]] inline void UseTibetanDigit(uint16_t* text) {
  const uint32_t digit = static_cast<uint32_t>(text[0]) - '0';  // wraps below '0'
  if (digit < 10) text[0] = static_cast<uint16_t>(kTibetanDigitZero + digit);
}

// Copies the key's JOLA text with its terminator into destination (at least
// kOutputBufferUnits units); a scan code beyond the table gives the empty
// text. Returns 1.
int LookupKeyText(int32_t shift, uint32_t scan, uint16_t* destination);

}  // namespace varnex
