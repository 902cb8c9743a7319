// Fixed-capacity UTF-16 text helpers shared by the composers. The syllable
// context is a zero-terminated buffer of kContextCapacity units; composers
// cannot know the size of a caller's buffer, so this constant is the one place
// the capacity is stated.
#pragma once

#include <cstdint>

namespace varnex {

inline constexpr uint32_t kContextCapacity = 98;  // units, terminator included
inline constexpr uint32_t kContextMaxText = kContextCapacity - 1;
// A composer's output buffer, and every table text: up to 8 units plus the
// terminator.
inline constexpr uint32_t kOutputBufferUnits = 9;
inline constexpr uint32_t kMaxOutputUnits = kOutputBufferUnits - 1;

// The call of every composer: the key (shift flag, scan code) combined with
// the zero-terminated context, which is updated in place; output (a
// kOutputBufferUnits buffer) receives the text to type after *count
// backspaces.
using Composer = void(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                      uint32_t* count);

// The UTF-16 units of a code point (at most U+10FFFF, no surrogate): one, or
// a surrogate pair. Returns how many it wrote.
inline uint32_t Utf16Units(char32_t c, uint16_t* units) {
  if (c < 0x10000) {
    units[0] = static_cast<uint16_t>(c);
    return 1;
  }
  units[0] = static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
  units[1] = static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  return 2;
}

// The number of units before the terminator, reading no further than a
// context's capacity: a text without a terminator in its first
// kContextMaxText units counts as kContextMaxText long.
uint32_t TextLength(const uint16_t* text);

// Appends text to the context. When the result would not fit, units are
// dropped from the front so that the newest kContextMaxText units remain;
// nothing is ever written past kContextCapacity units.
void AppendToContext(uint16_t* context, const uint16_t* text);

// AppendToContext for a caller that knows the context's length (at most
// kContextMaxText); returns the new length.
uint32_t AppendToContextAt(uint16_t* context, uint32_t length, const uint16_t* text);

// Removes the last count units; a count larger than the length (or a length
// beyond the capacity) is cut down to it, so nothing outside the context is
// ever written.
void TruncateEnd(uint16_t* context, uint32_t length, uint32_t count);

}  // namespace varnex
