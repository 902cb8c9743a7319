// Several threads of one process drive the composers on one shared context,
// as two GUI threads of an application do through the hook (the syllable
// context and the ACIP state are per process). The text they make is
// nonsense; what matters is that no interleaving writes outside the context
// or the output buffers. Built natively only; meant to run under
// AddressSanitizer (preset native-asan), where any stray write is reported.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/acip.h"
#include "engine/context.h"
#include "engine/jola.h"
#include "engine/tcrc.h"

using namespace varnex;

namespace {

constexpr uint16_t kGuard = 0xDEAD;
constexpr int kGuardUnits = 64;

// The context with guard units around it, so that a stray write shows in any
// build, not only under AddressSanitizer.
struct GuardedContext {
  uint16_t before[kGuardUnits];
  uint16_t context[kContextCapacity];
  uint16_t after[kGuardUnits];
};

bool GuardsIntact(const GuardedContext& guarded) {
  for (int i = 0; i < kGuardUnits; ++i) {
    if (guarded.before[i] != kGuard || guarded.after[i] != kGuard) return false;
  }
  return true;
}

// The keys of the prose that makes the composers erase most: halanta stacks,
// growing ACIP tokens, aspirates, long vowels, spaces and shads.
constexpr uint32_t kBusyScans[] = {30, 35, 34, 30, 35, 37, 30, 19, 49, 21, 40, 23,
                                   12, 39, 57, 53, 52, 31, 51, 22, 18, 18, 24, 24};

void Hammer(Composer* compose, GuardedContext* guarded, uint32_t seed, int calls,
            std::atomic<int>* bad_outputs) {
  uint32_t state = seed;
  for (int i = 0; i < calls; ++i) {
    state = state * 1664525u + 1013904223u;
    const uint32_t pick = state >> 8;
    const uint32_t scan = kBusyScans[pick % (sizeof kBusyScans / sizeof kBusyScans[0])];
    uint16_t output[kOutputBufferUnits + 1] = {};
    output[kOutputBufferUnits] = kGuard;
    uint32_t count = 0;
    compose(static_cast<int32_t>((pick >> 12) & 1), scan, guarded->context, output, &count);
    if (output[kOutputBufferUnits] != kGuard || TextLength(output) > kMaxOutputUnits ||
        count > kContextMaxText) {
      bad_outputs->fetch_add(1);
    }
  }
}

TEST(ComposerThreads, ConcurrentCallsOnOneContextStayInsideTheirBuffers) {
  const unsigned threads = 4;
  const int calls = 200000;
  for (Composer* compose :
       {&ConvertToAcip, &ConvertToJola, &ConvertToTcrc, &ConvertToAcipTibetanDigits}) {
    GuardedContext guarded;
    for (uint16_t& unit : guarded.before) unit = kGuard;
    for (uint16_t& unit : guarded.after) unit = kGuard;
    for (uint16_t& unit : guarded.context) unit = 0;
    std::atomic<int> bad_outputs{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back(Hammer, compose, &guarded, 1234567u * (t + 1), calls, &bad_outputs);
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_TRUE(GuardsIntact(guarded));
    EXPECT_EQ(bad_outputs.load(), 0);
    EXPECT_LE(TextLength(guarded.context), kContextMaxText);
  }
}

}  // namespace
