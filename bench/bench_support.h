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

// Counts what it is asked to type instead of keeping it, so that the
// benchmarks measure the translator, not an editor.
class CountingHost final : public ModelHost {
 public:
  uint64_t typed_units = 0;
  uint64_t backspaces = 0;
  uint64_t replaced_key_ups = 0;

  void SendText(uint32_t count, const uint16_t* text) override {
    backspaces += count;
    while (*text++ != 0) ++typed_units;
  }
  void EraseBefore(uint32_t count) override { backspaces += count; }
  void ReplaceKeyUp() override { ++replaced_key_ups; }
  // One step, as in the hook.
  bool TrySetBusy() override { return busy ? false : (busy = true); }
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
inline void PressKey(const KeyStroke& key, TranslatorHost& host) {
  KeyEvent event{KeyEventKind::KeyDown, key.virtual_key, key.scan_code, key.shift, false};
  TranslateKeyEvent(event, host);
  event.kind = KeyEventKind::KeyUp;
  TranslateKeyEvent(event, host);
}

}  // namespace varnex
