// Backspace inside the syllable: the translator keeps the keys typed since the
// syllable began and, every kUndoCheckpointKeys keys, a copy of the whole
// composing state (the context and the composer's own state). Undoing a key
// puts the last copy back and types the keys after it again, off screen, up
// to the one before the undone key: so one mechanism serves every composer,
// and a key costs only its entry in a fixed ring. No allocation anywhere.
#pragma once

#include <cstdint>

#include "engine/context.h"
#include "engine/translator.h"

namespace varnex {

// A composer's per-process state, for the copies: its size in bytes (at most
// kMaxComposerStateBytes), how to copy it out and back, and how many units at
// the end of a context only stand for a choice that the next key would make
// (erased when the syllable ends instead; nullptr: never any). A composer
// without state of its own needs no row: it is treated as having none.
struct ComposerStateAccess {
  Composer* compose;
  uint32_t bytes;
  void (*save)(uint8_t* to);
  void (*restore)(const uint8_t* from);
  uint32_t (*provisional_units)(const uint16_t* context);
};

inline constexpr uint32_t kMaxComposerStateBytes = 1024;
inline constexpr uint32_t kUndoCheckpointKeys = 64;  // a power of two
inline constexpr uint32_t kUndoRingKeys = 2 * kUndoCheckpointKeys;
// Two copies kUndoCheckpointKeys apart: at least this many of the last keys
// can always be undone (and up to kUndoRingKeys).
inline constexpr uint32_t kMinUndoKeys = kUndoCheckpointKeys + 1;

// The history, per process like the context it goes with. Keys are stored as
// scan code | shift << 7 by position since the history began; a type of its
// own rather than a byte, which the compiler must assume may alias anything.
enum class UndoKey : uint8_t {};
extern UndoKey UndoKeys[kUndoRingKeys];
extern uint32_t UndoPosition;  // keys recorded since the history began
extern Composer* UndoComposer;

// Starts a new history: the syllable has ended, or something other than a
// translated key may have changed the text.
[[gnu::always_inline]] inline void ClearUndoHistory() {
  UndoPosition = 0;
}

// Out of line: copies the state at UndoPosition (a multiple of
// kUndoCheckpointKeys), starting a new history first when the composer is
// not the one the history was typed with.
void TakeUndoCheckpoint(Composer* compose);

// Called for each translated key right before its composer runs, which is
// then UndoComposer: first the test, and the copy when it is due; then the
// key. Two steps, so that no value has to live across the rare copy.
[[gnu::always_inline]] inline void PrepareUndoFor(Composer* compose) {
  if ((UndoPosition & (kUndoCheckpointKeys - 1)) == 0 || compose != UndoComposer) {
    TakeUndoCheckpoint(compose);
  }
}
// The key as stored: scan code | shift << 7 (translated keys have scan codes
// below 64).
[[gnu::always_inline]] inline void RecordUndoKey(uint32_t key) {
  const uint32_t position = UndoPosition;
  UndoKeys[position & (kUndoRingKeys - 1)] = static_cast<UndoKey>(key);
  UndoPosition = position + 1;
}

// Zeroes a composer's output buffer in three stores; `= {}` becomes a byte-wise
// `rep stos` at -Os, which counts as one instruction per byte.
static_assert(kOutputBufferUnits == 9);
[[gnu::always_inline]] inline void ClearOutput(uint16_t* output) {
  const uint64_t zero = 0;
  __builtin_memcpy(output, &zero, sizeof zero);
  __builtin_memcpy(output + 4, &zero, sizeof zero);
  output[8] = 0;
}

// Runs compose for a key stored as the history stores it (scan code |
// Shift << 7) on the syllable context, with a cleared output buffer (a
// kOutputBufferUnits buffer) and count: the call of every translated key and
// of every key typed again off screen.
[[gnu::always_inline]] inline void ComposePackedKey(Composer* compose, uint32_t key,
                                                    uint16_t* output, uint32_t* count) {
  ClearOutput(output);
  *count = 0;
  compose((key & 0x80) != 0 ? 1 : 0, key & 0x7F, SyllableContext, output, count);
}

// Undoes the last recorded key: the composing state becomes what it was
// before that key, and *erase and retype (a kOutputBufferUnits buffer) say
// how to change the screen back: erase that many units, then type retype.
// False, with nothing changed, when there is no key to undo or the change
// does not fit one output; the caller then lets the Backspace through.
bool UndoLastKey(uint32_t* erase, uint16_t* retype);

// How many units at the end of the context the composer typed only as a
// pending choice (see ComposerStateAccess).
uint32_t ProvisionalUnits(Composer* compose, const uint16_t* context);

}  // namespace varnex
