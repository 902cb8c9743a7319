// Runs one engine path a given number of times inside a single function,
// varnex_measured_calls, so that callgrind can count the instructions of
// exactly those calls (scripts/callgrind.sh divides them by the count).
//
//   varnex-callgrind-driver SCENARIO CALLS
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/typing_streams.h"
#include "engine/acip.h"
#include "engine/ewts.h"
#include "engine/jola.h"
#include "engine/tcrc.h"
#ifdef VARNEX_HAVE_M17N
#include "bench/m17n_session.h"

using namespace varnex;
#endif

namespace {

// A new scenario needs a value here, a row in kScenarios, a set-up case in main and a loop in
// varnex_measured_calls. KeystrokeM17n exists in builds without m17n too, so that its name is
// still recognised and main can say why it cannot run.
enum class Scenario {
  NonKeyMessage,
  EnglishLetter,
  TranslatedKeyDownJola,
  TranslatedKeyDownAcip,
  TranslatedKeyDownEwts,
  KeystrokeJola,
  KeystrokeAcip,
  KeystrokeEwts,
  ComposeJola,
  ComposeAcip,
  ComposeEwts,
  KeystrokeM17n,
  TranslatedKeyDownTcrc,
  KeystrokeTcrc,
  ComposeTcrc,
};

// Ties the name given on the command line to its scenario; what is only the text shown in the
// usage list.
struct ScenarioName {
  const char* name;
  Scenario scenario;
  const char* what;
};

// Rows are found by name and carry their own Scenario, so their order need not follow the enum.
// Names longer than 16 characters would push the usage list's second column out of line.
constexpr ScenarioName kScenarios[] = {
    {"non-key", Scenario::NonKeyMessage, "TranslateKeyEvent, a message that is no key"},
    {"english-letter", Scenario::EnglishLetter,
     "TranslateKeyEvent, letter key-down with English typing on"},
    {"translated-jola", Scenario::TranslatedKeyDownJola,
     "TranslateKeyEvent, translated key-down, JOLA prose"},
    {"translated-acip", Scenario::TranslatedKeyDownAcip,
     "TranslateKeyEvent, translated key-down, ACIP prose"},
    {"translated-ewts", Scenario::TranslatedKeyDownEwts,
     "TranslateKeyEvent, translated key-down, EWTS prose"},
    {"keystroke-jola", Scenario::KeystrokeJola,
     "TranslateKeyEvent, key-down and key-up, JOLA prose"},
    {"keystroke-acip", Scenario::KeystrokeAcip,
     "TranslateKeyEvent, key-down and key-up, ACIP prose"},
    {"keystroke-ewts", Scenario::KeystrokeEwts,
     "TranslateKeyEvent, key-down and key-up, EWTS prose"},
    {"compose-jola", Scenario::ComposeJola, "XConvertToJOLA, one key of the JOLA prose"},
    {"compose-acip", Scenario::ComposeAcip, "XConvertToACIP, one key of the ACIP prose"},
    {"compose-ewts", Scenario::ComposeEwts, "XConvertToEWTS, one key of the EWTS prose"},
    {"m17n-ewts", Scenario::KeystrokeM17n,
     "m17n bo-ewts, minput_filter/minput_lookup, one key of the EWTS prose"},
    {"translated-tcrc", Scenario::TranslatedKeyDownTcrc,
     "TranslateKeyEvent, translated key-down, TCRC prose"},
    {"keystroke-tcrc", Scenario::KeystrokeTcrc,
     "TranslateKeyEvent, key-down and key-up, TCRC prose"},
    {"compose-tcrc", Scenario::ComposeTcrc, "the TCRC composer, one key of the TCRC prose"},
};

// All that the measured loops read, filled in by main beforehand so that building the key stream
// is not counted. keys stays empty for the non-key, English-letter and m17n scenarios: the first
// two use one fixed event, and the m17n session holds its own keys.
struct Work {
  Scenario scenario;
  std::vector<KeyStroke> keys;
  CountingPlatform host;
#ifdef VARNEX_HAVE_M17N
  M17nSession m17n;
#endif
};

// Works on SyllableContext itself, so the context one key leaves is what the next key meets, and
// syllables build up across calls as in typing. The result of ComposeKey is dropped.
void Compose(Composer* compose, const KeyStroke& key) {
  ComposeKey(compose, key, SyllableContext);
}

}  // namespace

// Calls step(i) for i = 0 .. calls-1, with i taken round the key stream.
template <typename Step>
inline void Repeat(long calls, size_t stream_size, Step step) {
  // The index wraps by comparison, which spares a division in every counted iteration. With a
  // stream of 3 keys and 5 calls, step gets 0, 1, 2, 0, 1. stream_size must be at least 1: from 0
  // the index would step to 1 and never meet the wrap test.
  size_t next = 0;
  for (long i = 0; i < calls; ++i) {
    step(next);
    if (++next == stream_size) next = 0;
  }
}

// The measured calls; everything before and after is set-up. Each scenario
// has its own loop, so the count includes only a loop's few instructions
// besides the call.
extern "C" __attribute__((noinline)) void varnex_measured_calls(Work& work, long calls) {
  const std::vector<KeyStroke>& keys = work.keys;
  CountingPlatform& host = work.host;
  switch (work.scenario) {
    case Scenario::NonKeyMessage: {
      // The translator's own test alone: of the messages that are no key or
      // click the hook gives it only WM_CHAR, and the answer passes it.
      const KeyEvent event{KeyEventKind::Other, 0x0F, 0, false, false};
      // Calls the translator directly instead of through host.Handle, so neither the busy-flag
      // test nor the counting of typed units adds to the figure.
      Repeat(calls, 1, [&](size_t) { TranslateKeyEvent(event, host.settings); });
      break;
    }
    case Scenario::EnglishLetter: {
      const KeyEvent event{KeyEventKind::KeyDown, 'K', 37, false, false};
      // With bypass set and the syllable context empty, Handle takes its unguarded branch: one
      // translator call and no change to the busy flag.
      Repeat(calls, 1, [&](size_t) { host.Handle(event); });
      break;
    }
    case Scenario::TranslatedKeyDownJola:
    case Scenario::TranslatedKeyDownAcip:
    case Scenario::TranslatedKeyDownEwts:
    case Scenario::TranslatedKeyDownTcrc:
      // Only key-downs are sent, with no release between them. bypass is 0 here, so each call
      // takes Handle's guarded branch and the busy flag's handling is part of the count, as is
      // building the event.
      Repeat(calls, keys.size(), [&](size_t i) {
        const KeyEvent event{KeyEventKind::KeyDown, keys[i].virtual_key, keys[i].scan_code,
                             keys[i].shift, false};
        host.Handle(event);
      });
      break;
    case Scenario::KeystrokeJola:
    case Scenario::KeystrokeAcip:
    case Scenario::KeystrokeEwts:
    case Scenario::KeystrokeTcrc:
      // One counted call is a whole keystroke, that is two passes through Handle: the key-down on
      // the guarded branch and the key-up on the unguarded one. Enter is in this stream too,
      // unlike the key-down scenarios.
      Repeat(calls, keys.size(), [&](size_t i) { PressKey(keys[i], host); });
      break;
    case Scenario::ComposeJola:
      // The composer is named in each case instead of being looked up from kbd_type, so this
      // measures composing without the translator around it.
      Repeat(calls, keys.size(), [&](size_t i) { Compose(ConvertToJola, keys[i]); });
      break;
    case Scenario::ComposeAcip:
      Repeat(calls, keys.size(), [&](size_t i) { Compose(ConvertToAcip, keys[i]); });
      break;
    case Scenario::ComposeEwts:
      Repeat(calls, keys.size(), [&](size_t i) { Compose(ConvertToEwts, keys[i]); });
      break;
    case Scenario::ComposeTcrc:
      Repeat(calls, keys.size(), [&](size_t i) { Compose(ConvertToTcrc, keys[i]); });
      break;
    case Scenario::KeystrokeM17n:
#ifdef VARNEX_HAVE_M17N
      Repeat(calls, work.m17n.keys.size(), [&](size_t i) {
        work.m17n.Press(work.m17n.keys[i]);
        // Empties the collected text once per pass over the prose, so that it does not grow with
        // the number of calls. The clearing falls inside the count, spread over a full pass of
        // keys.
        if (i + 1 == work.m17n.keys.size()) work.m17n.ClearProduced();
      });
#endif
      break;
  }
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: varnex-callgrind-driver SCENARIO CALLS\nscenarios:\n");
    for (const ScenarioName& s : kScenarios) std::fprintf(stderr, "  %-16s %s\n", s.name, s.what);
    return 2;
  }
  // Stays null when no name matches, which is tested together with the count below.
  const ScenarioName* chosen = nullptr;
  for (const ScenarioName& s : kScenarios) {
    if (std::strcmp(s.name, argv[1]) == 0) chosen = &s;
  }
  // Text that does not start with a number gives 0, so it is refused by the same test as zero and
  // negative counts.
  const long calls = std::strtol(argv[2], nullptr, 10);
  if (chosen == nullptr || calls <= 0) {
    std::fprintf(stderr, "varnex-callgrind-driver: unknown scenario or bad count\n");
    return 2;
  }

  static Work work;  // large: keep it off the stack
  work.scenario = chosen->scenario;
  // Must come before the measured calls: the first key has to start a new syllable, and the
  // English-letter scenario stays on Handle's unguarded branch only while SyllableContext is
  // empty.
  ResetProcessState();
  // Sets up the key stream and the keyboard type together, since the prose is written in the
  // scheme of one composer. The JOLA cases set no kbd_type and run with the 0 that
  // CountingPlatform starts with.
  switch (chosen->scenario) {
    case Scenario::EnglishLetter:
      // English typing on: a nonzero bypass is one of the two conditions for Handle to leave the
      // busy flag alone.
      work.host.settings.bypass = 1;
      break;
    case Scenario::TranslatedKeyDownJola:
      work.keys = TranslatedKeyStrokesFor(kJolaProse);
      break;
    case Scenario::TranslatedKeyDownAcip:
      work.keys = TranslatedKeyStrokesFor(kAcipProse);
      work.host.settings.kbd_type = StoredNumber(KeyboardType::Acip);
      break;
    // Both scenarios type the full prose, Enter included, so their figures cover the same keys and
    // differ by the translator's share and the key-up.
    case Scenario::KeystrokeJola:
    case Scenario::ComposeJola:
      work.keys = KeyStrokesFor(kJolaProse);
      break;
    case Scenario::KeystrokeAcip:
    case Scenario::ComposeAcip:
      work.keys = KeyStrokesFor(kAcipProse);
      // Matters to the keystroke scenario only; the compose loop calls ConvertToAcip whatever the
      // type. The EWTS and TCRC cases below work the same way.
      work.host.settings.kbd_type = StoredNumber(KeyboardType::Acip);
      break;
    case Scenario::TranslatedKeyDownEwts:
      work.keys = TranslatedKeyStrokesFor(kEwtsProse);
      work.host.settings.kbd_type = StoredNumber(KeyboardType::Ewts);
      break;
    case Scenario::KeystrokeEwts:
    case Scenario::ComposeEwts:
      work.keys = KeyStrokesFor(kEwtsProse);
      work.host.settings.kbd_type = StoredNumber(KeyboardType::Ewts);
      break;
    case Scenario::TranslatedKeyDownTcrc:
      work.keys = TranslatedKeyStrokesFor(kTcrcProse);
      work.host.settings.kbd_type = StoredNumber(KeyboardType::Tcrc);
      break;
    case Scenario::KeystrokeTcrc:
    case Scenario::ComposeTcrc:
      work.keys = KeyStrokesFor(kTcrcProse);
      work.host.settings.kbd_type = StoredNumber(KeyboardType::Tcrc);
      break;
    case Scenario::KeystrokeM17n:
#ifdef VARNEX_HAVE_M17N
      // Opened with the same prose as keystroke-ewts, so the two engines can be compared on one
      // text. Opening happens here, outside the counted function, and a failure ends the run with
      // status 1, where a bad command line gives 2.
      if (!work.m17n.Open(kEwtsProse)) {
        std::fprintf(stderr, "m17n's bo-ewts input method is not available\n");
        return 1;
      }
      break;
#else
      std::fprintf(stderr, "built without m17n\n");
      return 1;
#endif
    case Scenario::NonKeyMessage:
      break;
  }
  varnex_measured_calls(work, calls);
  // Units are counted only in CountingPlatform, so the non-key, compose and m17n scenarios print 0
  // here although their calls were made.
  std::printf("%s: %ld calls, %llu units typed\n", chosen->name, calls,
              static_cast<unsigned long long>(work.host.typed_units));
#ifdef VARNEX_HAVE_M17N
  // Only this scenario opened the session, so only it closes it.
  if (chosen->scenario == Scenario::KeystrokeM17n) work.m17n.Close();
#endif
  return 0;
}
