// The combining step that every composer shares: stacks under the halanta,
// aspirates, long vowels, doubled marks and the tsheg and shad rules, applied
// between a composer's new text and the end of the syllable context.
#pragma once

#include <cstdint>

namespace varnex {

struct AspiratePair {
  uint16_t base;
  uint16_t aspirated;
};
inline constexpr int kAspiratePairs = 10;
extern const AspiratePair AspirateTable[kAspiratePairs];

inline constexpr int kSpaceAfterMarks = 14;
extern const uint16_t SpaceAfterMarks[kSpaceAfterMarks];

// Merges the composer's new text (output, not yet appended) with the end of the
// context. May replace output's first unit, put U+0F0C in front of it (output
// needs room for one more unit), erase one or two units from the end of the
// context (adding them to *count) or empty the context at a syllable boundary.
void CombineWithContext(uint16_t* context, uint16_t* output, uint32_t* count);

// CombineWithContext for a caller that knows the context's length; returns the
// new length.
uint32_t CombineWithContextAt(uint16_t* context, uint32_t length, uint16_t* output,
                              uint32_t* count);

}  // namespace varnex
