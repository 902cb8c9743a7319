// Copies of composing state as plain bytes, for the translator's undo. The
// hook library links no C library, so these are loops of their own: 32 bytes
// a step (the copy is taken every 64th key of a syllable and is hundreds of
// bytes long), then eight, then four, then single bytes.
#pragma once

#include <cstdint>

namespace varnex {

[[gnu::always_inline]] inline void CopyStateBytes(uint8_t* to, const uint8_t* from,
                                                  uint32_t bytes) {
  uint32_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    uint8_t block[32];
    __builtin_memcpy(block, from + i, 32);  // a constant size: wide moves, no call
    __builtin_memcpy(to + i, block, 32);
  }
  for (; i + 8 <= bytes; i += 8) {
    uint64_t word;
    __builtin_memcpy(&word, from + i, 8);  // a constant size: one move, no call
    __builtin_memcpy(to + i, &word, 8);
  }
  if (i + 4 <= bytes) {  // the counts of the states are four bytes long
    uint32_t word;
    __builtin_memcpy(&word, from + i, 4);
    __builtin_memcpy(to + i, &word, 4);
    i += 4;
  }
  for (; i < bytes; ++i) to[i] = from[i];
}

// Appends the bytes of each object at *at, in order.
template <typename... Objects>
void SaveStateObjects(uint8_t* at, const Objects&... objects) {
  ((CopyStateBytes(at, reinterpret_cast<const uint8_t*>(&objects), sizeof objects),
    at += sizeof objects),
   ...);
}

// Reads the objects back from the bytes that SaveStateObjects wrote.
template <typename... Objects>
void RestoreStateObjects(const uint8_t* at, Objects&... objects) {
  ((CopyStateBytes(reinterpret_cast<uint8_t*>(&objects), at, sizeof objects), at += sizeof objects),
   ...);
}

template <typename... Objects>
constexpr uint32_t StateObjectBytes() {
  return (0 + ... + static_cast<uint32_t>(sizeof(Objects)));
}

}  // namespace varnex
