// libFuzzer target: arbitrary streams of messages, settings changes and busy
// flags from other processes, fed to the real keystroke translator with a
// model editor as its host. Every step checks what typing must never break:
// the context stays terminated within its capacity, the editor's text ends
// with the context, no key erases more than the context held, no output is
// longer than 8 units, and the translator never leaves the busy flag set.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/acip.h"
#include "engine/context.h"
#include "engine/ewts.h"
#include "engine/translator.h"
#include "fuzz/event_stream.h"
#include "tools/typist.h"

using namespace varnex;

namespace {

using namespace fuzz_format;

[[noreturn]] void Fail(const char* what, size_t step) {
  std::fprintf(stderr, "invariant broken at step %zu: %s\n", step, what);
  std::abort();
}

// Length of the context, or kContextCapacity when no terminator lies within
// its capacity.
uint32_t BoundedContextLength() {
  uint32_t length = 0;
  while (length < kContextCapacity && SyllableContext[length] != 0) ++length;
  return length;
}

// An editor with its caret at the end, which applies only what the
// translator asks to type: so the context, since its last reset, is exactly
// the end of the editor's text.
class ModelEditor final : public ModelHost {
 public:
  std::u16string text;
  size_t step = 0;
  uint32_t context_length_before = 0;
  int send_calls = 0;

  void SendText(uint32_t count, const uint16_t* units) override {
    ++send_calls;
    if (count > context_length_before) Fail("more backspaces than the context held", step);
    uint32_t length = 0;
    while (length <= kMaxOutputUnits && units[length] != 0) ++length;
    if (length > kMaxOutputUnits) Fail("output longer than 8 units", step);
    if (count > text.size()) Fail("backspaces beyond the editor's text", step);
    text.resize(text.size() - count);
    text.append(units, units + length);
  }
};

void CheckAfterStep(const ModelEditor& editor, bool busy_before) {
  const uint32_t length = BoundedContextLength();
  if (length >= kContextCapacity) Fail("context not terminated within its capacity", editor.step);
  if (editor.busy != busy_before) Fail("busy flag changed by the translator", editor.step);
  if (editor.send_calls > 1) Fail("more than one SendText for one message", editor.step);
  if (length > editor.text.size() ||
      editor.text.compare(editor.text.size() - length, length,
                          reinterpret_cast<const char16_t*>(SyllableContext), length) != 0) {
    Fail("editor text does not end with the context", editor.step);
  }
}

void Deliver(ModelEditor& editor, const KeyEvent& event) {
  editor.context_length_before = BoundedContextLength();
  editor.send_calls = 0;
  const bool busy_before = editor.busy;
  TranslateKeyEvent(event, editor);
  CheckAfterStep(editor, busy_before);
}

void Press(ModelEditor& editor, KeyEvent event) {
  event.kind = KeyEventKind::KeyDown;
  Deliver(editor, event);
  event.kind = KeyEventKind::KeyUp;
  Deliver(editor, event);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A freshly loaded process.
  ResetSyllableContext();
  ResetAcipState();
  ResetEwtsState();
  ModelEditor editor;

  for (size_t at = 0; at + kStepBytes <= size; at += kStepBytes, ++editor.step) {
    const uint8_t op = data[at];
    const uint8_t a = data[at + 1];
    const uint8_t b = data[at + 2];
    KeyEvent event;
    event.shift_down = (op & kShiftBit) != 0;
    event.control_down = (op & kControlBit) != 0;
    switch (op & 0x0F) {
      case kKeyDownOnly:
      case kKeyUpOnly:
        event.kind = (op & 0x0F) == kKeyDownOnly ? KeyEventKind::KeyDown : KeyEventKind::KeyUp;
        event.virtual_key = b;
        event.scan_code = (op & kAltBit) != 0 ? 0xFFFFFF00u | a : a;
        Deliver(editor, event);
        break;
      case kLeftButton:
        event.kind =
            (a & 1) != 0 ? KeyEventKind::LeftButtonDoubleClick : KeyEventKind::LeftButtonDown;
        Deliver(editor, event);
        break;
      case kOtherMessage:
        event.kind = KeyEventKind::Other;
        event.virtual_key = b;
        event.scan_code = a;
        Deliver(editor, event);
        break;
      case kSetKbdType:  // with the Tibetan digits setting from the second byte
        editor.settings.kbd_type = static_cast<int8_t>(a);
        editor.settings.tibetan_digits = b & 1;
        break;
      case kSetBypass:
        editor.settings.bypass = static_cast<int8_t>(a);
        break;
      case kSetActivationKey:
        editor.settings.activation_key = a % 5;
        break;
      case kSetForeignBusy:
        editor.busy = (a & 1) != 0;
        break;
      case kPressLockKey:
        event.virtual_key = ActivationVirtualKey(a % 3);
        event.scan_code = 70;
        Press(editor, event);
        break;
      default:  // a key press and release
        event.scan_code = a % 64;
        event.virtual_key = (op & kAltBit) != 0 ? b : UsVirtualKey(event.scan_code);
        Press(editor, event);
        break;
    }
  }
  return 0;
}
