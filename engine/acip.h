// The ACIP transliteration composer: Latin letters typed key by key become
// Tibetan, with provisional tokens that grow ("k" -> "kh") and an open halanta
// after every consonant that the next key settles.
#pragma once

#include <cstdint>

#include "engine/context.h"

namespace varnex {

inline constexpr int kAcipKeyBytes = 6;
inline constexpr int kAcipRows = 99;  // plus the terminating row

struct AcipTableRow {
  char key[kAcipKeyBytes];
  uint16_t text[kOutputBufferUnits];
};

// Grouped by key length, longest first, ending with an empty-key row.
extern const AcipTableRow AcipTable[kAcipRows + 1];
extern const char AcipTerminators[];

// Returns 1 and appends the token's text to output when token is a key of
// AcipTable, else 0 with output unchanged.
int LookupAcipToken(const char* token, uint16_t* output);

// Composer of keyboard type 1. Keeps per-process state between keys: the
// pending token, its text, what its merge erased and the bracket toggle.
Composer ConvertToAcip;
// The same with the Tibetan digits setting on: the digits type U+0F20 to
// U+0F29 and end the pending token as the ASCII digits do.
Composer ConvertToAcipTibetanDigits;

// Puts the composer state back as it is when the library is loaded.
void ResetAcipState();

// The composer state as bytes (at most kAcipStateBytes), for the
// translator's undo.
inline constexpr uint32_t kAcipStateBytes = 96;
void SaveAcipState(uint8_t* to);
void RestoreAcipState(const uint8_t* from);
// 1 when the context ends in the open halanta of the pending consonant token,
// which only waits for the next key; 0 otherwise (after the backslash, say,
// the halanta is the typist's own).
uint32_t AcipProvisionalUnits(const uint16_t* context);

}  // namespace varnex
