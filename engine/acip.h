// The ACIP transliteration composer: Latin letters typed key by key become
// Tibetan, with provisional tokens that grow ("k" -> "kh") and an open halanta
// after every consonant that the next key settles.
#pragma once

#include <cstdint>

inline constexpr int kAcipKeyBytes = 6;
inline constexpr int kAcipTextUnits = 9;
inline constexpr int kAcipRows = 99;  // plus the terminating row

struct AcipTableRow {
  char key[kAcipKeyBytes];
  uint16_t text[kAcipTextUnits];
};

// Grouped by key length, longest first, ending with an empty-key row.
extern const AcipTableRow AcipTable[kAcipRows + 1];
extern const char AcipTerminators[];

// Per-process composer state (zero at load).
inline constexpr int kAcipTokenBytes = 8;
inline constexpr int kAcipLastOutputUnits = 34;
inline constexpr int kAcipMergedUnits = 2;
extern char AcipPendingToken[kAcipTokenBytes];
extern uint16_t AcipLastOutput[kAcipLastOutputUnits];
extern int32_t AcipBracketToggle;
// Context units that the pending token's merge erased (the open halanta it
// was stacked under, say), so that a growing token can be stacked again.
extern uint16_t AcipMergedUnits[kAcipMergedUnits];
extern uint32_t AcipMergedCount;

// Returns 1 and appends the token's text to output when token is a key of
// AcipTable, else 0 with output unchanged.
int LookupAcipToken(const char* token, uint16_t* output);

// Puts the composer state back as it is when the library is loaded.
void ResetAcipState();

extern "C" {
// Composer of keyboard type 1, same call as XConvertToJOLA.
void XConvertToACIP(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                    uint32_t* count);
}
