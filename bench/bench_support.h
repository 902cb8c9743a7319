// Shared pieces of the engine benchmarks: the typing streams as key presses
// and a translator host that does no more work than the real hook must.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/translator.h"
#include "tools/typist.h"

namespace varnex {

// The key presses that type text on a US keyboard, one per character; a
// newline is the Enter key and a tab Shift with the space bar (which the TCRC
// stream needs: its space bar alone types a tsheg). Exits with a message on a
// character no key types.
std::vector<KeyStroke> KeyStrokesFor(std::string_view text);

// The key presses of text that the translator replaces (Enter, which only
// ends a line, is left out).
std::vector<KeyStroke> TranslatedKeyStrokesFor(std::string_view text);

// Carries out the translator's actions as the hook does, less the window:
// the busy flag taken around the call where the hook takes it (a key-down or
// click while Tibetan input is on or a syllable may end), and what an action
// types counted instead of kept, so that the benchmarks measure the
// translator, not an editor. No window to ask, so no screen is lost.
struct CountingPlatform {
  TranslatorSettings settings{0, 0, 0};
  bool busy = false;
  uint64_t typed_units = 0;
  uint64_t backspaces = 0;
  uint64_t replaced_key_ups = 0;

  [[gnu::always_inline]] HookVerdict Handle(const KeyEvent& event) {
    const bool guarded = event.kind != KeyEventKind::Other && event.kind != KeyEventKind::KeyUp &&
                         (settings.bypass == 0 || SyllableContext[0] != 0);
    if (!guarded) return Count(TranslateKeyEvent(event, settings));
    const bool took_busy = !busy;
    busy = true;
    settings.busy = took_busy ? 0 : 1;
    const HookVerdict verdict = Count(TranslateKeyEvent(event, settings));
    if (took_busy) busy = false;
    settings.busy = 0;
    return verdict;
  }

  [[gnu::always_inline]] HookVerdict Count(const KeyAction& action) {
    if (action.message == KeyAction::Message::Pass) return action.verdict;
    backspaces += action.erase;
    if (action.message == KeyAction::Message::Replace) {
      for (const uint16_t* unit = ActionText; *unit != 0; ++unit) ++typed_units;
    } else if (action.message == KeyAction::Message::NullKeyUp) {
      ++replaced_key_ups;
    }
    return action.verdict;
  }
};

// A fresh process: empty syllable context and fresh composer state.
void ResetProcessState();

// One key straight to a composer, as the translator calls it; Enter empties the
// context as it does in an editor. Returns the backspaces plus the first unit
// typed, for callers that keep a result so the work is not optimised away.
inline uint32_t ComposeKey(Composer* compose, const KeyStroke& key, uint16_t* context) {
  if (key.virtual_key == kVkEnter) {
    context[0] = 0;
    return 0;
  }
  uint16_t output[kOutputBufferUnits] = {};
  uint32_t count = 0;
  compose(key.shift ? 1 : 0, key.scan_code, context, output, &count);
  return count + output[0];
}

// One key press and release through the translator, as the hook sees it.
template <typename Platform>
inline void PressKey(const KeyStroke& key, Platform& platform) {
  KeyEvent event{KeyEventKind::KeyDown, key.virtual_key, key.scan_code, key.shift, false};
  platform.Handle(event);
  event.kind = KeyEventKind::KeyUp;
  platform.Handle(event);
}

}  // namespace varnex
