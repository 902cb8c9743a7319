// Speed of the keystroke translator and the composers on the paths the hook
// takes: every message, keys that pass, and keys typed as Tibetan.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "bench/bench_support.h"
#include "bench/typing_streams.h"
#include "engine/acip.h"
#include "engine/ewts.h"
#include "engine/jola.h"

using namespace varnex;

namespace {

// Every message that any GUI thread retrieves takes this path.
void BM_TranslateNonKeyMessage(benchmark::State& state) {
  CountingPlatform host;
  const KeyEvent event{KeyEventKind::Other, 0x0F, 0, false, false};  // WM_PAINT's wParam
  for (auto _ : state) benchmark::DoNotOptimize(host.Handle(event));
}
BENCHMARK(BM_TranslateNonKeyMessage);

// A key-down that the translator lets pass: a letter while English typing
// is on, or a key outside the table while Tibetan input is on.
void BM_TranslateUntranslatedKey(benchmark::State& state, int32_t bypass, uint32_t virtual_key,
                                 uint32_t scan_code) {
  ResetProcessState();
  CountingPlatform host;
  host.settings.bypass = bypass;
  const KeyEvent event{KeyEventKind::KeyDown, virtual_key, scan_code, false, false};
  for (auto _ : state) benchmark::DoNotOptimize(host.Handle(event));
}
BENCHMARK_CAPTURE(BM_TranslateUntranslatedKey, letter_english_mode, 1, 'K', 37);
BENCHMARK_CAPTURE(BM_TranslateUntranslatedKey, f5_tibetan_mode, 0, 0x74, 63);

// Translated key-downs, one per iteration, taken in turn from the prose.
void BM_TranslateTranslatedKeyDown(benchmark::State& state, KeyboardType kbd_type,
                                   const char* prose) {
  const std::vector<KeyStroke> keys = TranslatedKeyStrokesFor(prose);
  ResetProcessState();
  CountingPlatform host;
  host.settings.kbd_type = StoredNumber(kbd_type);
  size_t next = 0;
  for (auto _ : state) {
    const KeyStroke& key = keys[next];
    const KeyEvent event{KeyEventKind::KeyDown, key.virtual_key, key.scan_code, key.shift, false};
    benchmark::DoNotOptimize(host.Handle(event));
    if (++next == keys.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_TranslateTranslatedKeyDown, jola, KeyboardType::Jola, kJolaProse);
BENCHMARK_CAPTURE(BM_TranslateTranslatedKeyDown, acip, KeyboardType::Acip, kAcipProse);
BENCHMARK_CAPTURE(BM_TranslateTranslatedKeyDown, ewts, KeyboardType::Ewts, kEwtsProse);

// A composer over the whole prose per iteration, called as the translator
// calls it; Enter empties the context as it does in an editor.
void BM_ComposeProse(benchmark::State& state, Composer compose, const char* prose) {
  const std::vector<KeyStroke> keys = KeyStrokesFor(prose);
  ResetProcessState();
  uint16_t context[kContextCapacity] = {};
  uint64_t typed = 0;
  for (auto _ : state) {
    for (const KeyStroke& key : keys) typed += ComposeKey(compose, key, context);
  }
  benchmark::DoNotOptimize(typed);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
  state.counters["keys_per_stream"] = static_cast<double>(keys.size());
}
BENCHMARK_CAPTURE(BM_ComposeProse, XConvertToJOLA, ConvertToJola, kJolaProse);
BENCHMARK_CAPTURE(BM_ComposeProse, XConvertToACIP, ConvertToAcip, kAcipProse);
BENCHMARK_CAPTURE(BM_ComposeProse, XConvertToEWTS, ConvertToEwts, kEwtsProse);

}  // namespace

BENCHMARK_MAIN();
