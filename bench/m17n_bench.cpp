// Varnex's translator against m17n's bo-ewts input method on the same work:
// the same number of keystrokes of Tibetan prose, one key at a time, each
// engine typing the prose in its own scheme. Prints keystrokes per second for
// each and the ratio, all from one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/m17n_session.h"
#include "bench/typing_streams.h"

using namespace varnex;

namespace {

constexpr int64_t kKeystrokesPerIteration = 10000;
constexpr int kMaxProducedUnits = 1 << 14;

// Keeps what the translator types in a fixed ring, as the hook leaves it in
// the target's message queue.
class QueueHost final : public ModelPlatform {
 public:
  uint16_t queue[kMaxProducedUnits] = {};
  uint32_t head = 0;
  int64_t net_units = 0;  // units typed minus units erased

  void SendText(uint32_t count, const uint16_t* text) override {
    net_units -= count;
    for (uint32_t i = 0; i < count; ++i) Post(8);
    for (; *text != 0; ++text) Post(*text);
  }
  void EraseBefore(uint32_t count) override {
    net_units -= count;
    for (uint32_t i = 0; i < count; ++i) Post(8);
  }

 private:
  void Post(uint16_t unit) {
    queue[head] = unit;
    head = (head + 1) % kMaxProducedUnits;
    if (unit != 8) ++net_units;
  }
};

M17nSession m17n;

void BM_VarnexTyping(benchmark::State& state, KeyboardType kbd_type, const char* prose) {
  const std::vector<KeyStroke> keys = KeyStrokesFor(prose);
  ResetProcessState();
  QueueHost host;
  host.settings.kbd_type = StoredNumber(kbd_type);
  size_t next = 0;
  for (auto _ : state) {
    for (int64_t i = 0; i < kKeystrokesPerIteration; ++i) {
      PressKey(keys[next], host);
      if (++next == keys.size()) next = 0;
    }
  }
  benchmark::DoNotOptimize(host.net_units);
  state.SetItemsProcessed(state.iterations() * kKeystrokesPerIteration);
}
BENCHMARK_CAPTURE(BM_VarnexTyping, jola, KeyboardType::Jola, kJolaProse)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_VarnexTyping, acip, KeyboardType::Acip, kAcipProse)
    ->Unit(benchmark::kMicrosecond);
// The same keystrokes as m17n gets: EWTS is the scheme of both.
BENCHMARK_CAPTURE(BM_VarnexTyping, ewts, KeyboardType::Ewts, kEwtsProse)
    ->Unit(benchmark::kMicrosecond);

void BM_M17nBoEwtsTyping(benchmark::State& state) {
  minput_reset_ic(m17n.ic);
  size_t next = 0;
  for (auto _ : state) {
    for (int64_t i = 0; i < kKeystrokesPerIteration; ++i) {
      m17n.Press(m17n.keys[next]);
      if (++next == m17n.keys.size()) next = 0;
    }
    // Keep the collected text bounded, as an editor takes it away.
    m17n.ClearProduced();
  }
  state.SetItemsProcessed(state.iterations() * kKeystrokesPerIteration);
}
BENCHMARK(BM_M17nBoEwtsTyping)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then the medians' keystroke rates and ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !single) continue;
      const auto rate = run.counters.find("items_per_second");
      if (rate != run.counters.end()) rates_[run.run_name.function_name] = rate->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double m17n_rate = Rate("BM_M17nBoEwtsTyping");
    std::printf("\nKeystrokes per second (median of the repetitions, this run):\n");
    std::printf("  m17n bo-ewts   %12.0f\n", m17n_rate);
    for (const char* layout : {"jola", "acip", "ewts"}) {
      const double rate = Rate(std::string("BM_VarnexTyping/") + layout);
      std::printf("  Varnex %-7s %12.0f   ratio Varnex/m17n %.1f\n", layout, rate,
                  m17n_rate > 0 ? rate / m17n_rate : 0.0);
    }
  }

 private:
  double Rate(const std::string& name) const {
    const auto found = rates_.find(name);
    return found == rates_.end() ? 0.0 : found->second;
  }
  std::map<std::string, double> rates_;
};

// Types the whole prose once with each engine and reports how many
// characters each leaves in the editor, to show that the work is the same.
void PrintWorkCheck() {
  int64_t varnex_units[3] = {0, 0, 0};
  const char* streams[3] = {kJolaProse, kAcipProse, kEwtsProse};
  for (KeyboardType type : {KeyboardType::Jola, KeyboardType::Acip, KeyboardType::Ewts}) {
    const auto i = static_cast<size_t>(type);
    ResetProcessState();
    QueueHost host;
    host.settings.kbd_type = StoredNumber(type);
    for (const KeyStroke& key : KeyStrokesFor(streams[i])) PressKey(key, host);
    varnex_units[i] = host.net_units;
  }
  minput_reset_ic(m17n.ic);
  for (MSymbol key : m17n.keys) m17n.Press(key);
  m17n.Flush();
  std::printf(
      "Characters typed for the whole prose (translated keys only): "
      "Varnex JOLA %lld from %zu keys, Varnex ACIP %lld from %zu keys, "
      "Varnex EWTS %lld from %zu keys, m17n bo-ewts %d from %zu keys\n\n",
      static_cast<long long>(varnex_units[0]), std::strlen(kJolaProse),
      static_cast<long long>(varnex_units[1]), std::strlen(kAcipProse),
      static_cast<long long>(varnex_units[2]), std::strlen(kEwtsProse), mtext_len(m17n.produced),
      m17n.keys.size());
  m17n.ClearProduced();
}

}  // namespace

int main(int argc, char** argv) {
  if (!m17n.Open(kEwtsProse)) {
    std::fprintf(stderr, "m17n's bo-ewts input method is not available (Debian m17n-db)\n");
    return 1;
  }
  PrintWorkCheck();
  // Repetitions interleaved at random, so that both engines see the same
  // machine load; the flags given on the command line come after and win.
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=7";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  args.insert(args.begin() + 1, {repetitions, interleave, aggregates});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  m17n.Close();
  return 0;
}
