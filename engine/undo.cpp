#include "engine/undo.h"

#include "engine/acip.h"
#include "engine/ewts.h"
#include "engine/state_copy.h"
#include "engine/translator.h"

namespace varnex {

namespace {

// The composers that keep state of their own. A composer missing here (the
// JOLA layout's) is one whose state is the context alone.
constexpr ComposerStateAccess kComposerStates[] = {
    {ConvertToAcip, kAcipStateBytes, SaveAcipState, RestoreAcipState, AcipProvisionalUnits},
    {ConvertToAcipTibetanDigits, kAcipStateBytes, SaveAcipState, RestoreAcipState,
     AcipProvisionalUnits},
    {ConvertToEwts, kEwtsStateBytes, SaveEwtsState, RestoreEwtsState, EwtsProvisionalUnits},
};

constexpr bool StatesFitTheCopies() {
  for (const ComposerStateAccess& access : kComposerStates) {
    if (access.bytes > kMaxComposerStateBytes) return false;
  }
  return true;
}
static_assert(StatesFitTheCopies(), "raise kMaxComposerStateBytes");
static_assert((kUndoCheckpointKeys & (kUndoCheckpointKeys - 1)) == 0);
static_assert(kUndoRingKeys >= 2 * kUndoCheckpointKeys, "the ring reaches the older copy");

const ComposerStateAccess* AccessOf(Composer* compose) {
  for (const ComposerStateAccess& access : kComposerStates) {
    if (access.compose == compose) return &access;
  }
  return nullptr;
}

struct UndoCheckpoint {
  uint32_t position;
  Composer* compose;
  alignas(8) uint16_t context[kContextCapacity];
  alignas(8) uint8_t state[kMaxComposerStateBytes];
};

// The copies at the last two multiples of kUndoCheckpointKeys; a copy is good
// for the history when its position and composer are the history's.
UndoCheckpoint Checkpoints[2];

// Long before the position could wrap, the history starts anew.
constexpr uint32_t kRestartPosition = 0x40000000;

// Copies a context up to its terminator, four units at a time (most
// syllables are a few units long): what lies after it does not count. The
// copy always ends in a terminator within the capacity.
void CopyContextText(uint16_t* to, const uint16_t* from) {
  constexpr uint64_t kLowBits = 0x0001000100010001;
  constexpr uint64_t kHighBits = 0x8000800080008000;
  uint32_t i = 0;
  for (; i + 4 <= kContextCapacity; i += 4) {
    uint64_t units;
    __builtin_memcpy(&units, from + i, sizeof units);
    __builtin_memcpy(to + i, &units, sizeof units);
    if (((units - kLowBits) & ~units & kHighBits) != 0) return;  // a zero unit
  }
  for (; i < kContextCapacity; ++i) to[i] = from[i];
  to[kContextMaxText] = 0;
}

UndoCheckpoint& CheckpointFor(uint32_t position) {
  return Checkpoints[(position / kUndoCheckpointKeys) & 1];
}

void RunKey(Composer* compose, UndoKey undo_key, uint16_t* output, uint32_t* count) {
  ComposePackedKey(compose, static_cast<uint8_t>(undo_key), output, count);
}

// Puts the copy back and types the keys from its position up to end again,
// off screen: the state is then the one before the key at position end.
void RestoreUpTo(const UndoCheckpoint& checkpoint, uint32_t end) {
  CopyContextText(SyllableContext, checkpoint.context);
  if (const ComposerStateAccess* access = AccessOf(checkpoint.compose)) {
    access->restore(checkpoint.state);
  }
  uint16_t output[kOutputBufferUnits];
  uint32_t count;
  for (uint32_t position = checkpoint.position; position < end; ++position) {
    RunKey(checkpoint.compose, UndoKeys[position & (kUndoRingKeys - 1)], output, &count);
  }
}

}  // namespace

UndoKey UndoKeys[kUndoRingKeys];
uint32_t UndoPosition;
Composer* UndoComposer;

void TakeUndoCheckpoint(Composer* compose) {
  if (compose != UndoComposer || UndoPosition >= kRestartPosition) {
    UndoComposer = compose;
    UndoPosition = 0;
  }
  UndoCheckpoint& checkpoint = CheckpointFor(UndoPosition);
  checkpoint.position = UndoPosition;
  checkpoint.compose = compose;
  CopyContextText(checkpoint.context, SyllableContext);
  if (const ComposerStateAccess* access = AccessOf(compose)) access->save(checkpoint.state);
}

bool UndoLastKey(uint32_t* erase, uint16_t* retype) {
  const uint32_t position = UndoPosition;
  if (position == 0) return false;
  const uint32_t last = position - 1;
  const uint32_t from = last & ~(kUndoCheckpointKeys - 1);
  const UndoCheckpoint& checkpoint = CheckpointFor(from);
  if (checkpoint.position != from || checkpoint.compose != UndoComposer) return false;

  // What the last key found, and what it erased and typed: its erasures are
  // the end of the context it found.
  RestoreUpTo(checkpoint, last);
  uint16_t before[kContextCapacity];
  for (uint32_t i = 0; i < kContextCapacity; ++i) before[i] = SyllableContext[i];
  uint16_t typed[kOutputBufferUnits];
  uint32_t count;
  RunKey(UndoComposer, UndoKeys[last & (kUndoRingKeys - 1)], typed, &count);
  // The state is that after the last key again: as it was on entry.
  const uint32_t before_length = TextLength(before);
  uint32_t typed_length = 0;
  while (typed_length < kMaxOutputUnits && typed[typed_length] != 0) ++typed_length;
  if (count > before_length) return false;
  const uint16_t* erased = before + (before_length - count);
  // Only the tail that differs goes: what the key typed over the same units
  // stays on screen.
  uint32_t same = 0;
  while (same < count && same < typed_length && erased[same] == typed[same]) ++same;
  if (count - same > kMaxOutputUnits) return false;

  RestoreUpTo(checkpoint, last);
  *erase = typed_length - same;
  for (uint32_t i = same; i < count; ++i) retype[i - same] = erased[i];
  retype[count - same] = 0;
  UndoPosition = last;
  return true;
}

uint32_t ProvisionalUnits(Composer* compose, const uint16_t* context) {
  const ComposerStateAccess* access = AccessOf(compose);
  return access != nullptr && access->provisional_units != nullptr
             ? access->provisional_units(context)
             : 0;
}

}  // namespace varnex
