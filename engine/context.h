// Fixed-capacity UTF-16 text helpers shared by both composers. The syllable
// context is a zero-terminated buffer of kContextCapacity units; composers
// cannot know the size of a caller's buffer, so this constant is the one place
// the capacity is stated.
#pragma once

#include <cstdint>

inline constexpr uint32_t kContextCapacity = 98;  // units, terminator included
inline constexpr uint32_t kContextMaxText = kContextCapacity - 1;
inline constexpr uint32_t kOutputBufferUnits = 9;
inline constexpr uint32_t kMaxOutputUnits = kOutputBufferUnits - 1;

uint32_t TextLength(const uint16_t* text);

// Appends text to the context. When the result would not fit, units are
// dropped from the front so that the newest kContextMaxText units remain;
// nothing is ever written past kContextCapacity units.
void AppendToContext(uint16_t* context, const uint16_t* text);

// Removes the last count units (count must not exceed the length).
void TruncateEnd(uint16_t* context, uint32_t length, uint32_t count);
