#include "engine/translator.h"

#include "engine/acip.h"
#include "engine/ewts.h"
#include "engine/jola.h"
#include "engine/keytable.h"

namespace varnex {

uint16_t SyllableContext[kContextCapacity];

namespace {

// Left, right and middle button, Cancel, Backspace, Tab, Enter, Space, Page Up,
// Page Down, End, Home, the four arrows and Delete.
constexpr uint32_t ContextResetKeys[] = {1,  2,  3,  4,  8,  9,  13, 32, 33,
                                         34, 35, 36, 37, 38, 39, 40, 46};

constexpr uint32_t kVkScrollLock = 145;
constexpr uint32_t kVkNumLock = 144;
constexpr uint32_t kVkCapsLock = 20;

// Every reset key is below 64, so one mask test answers for any key: this runs
// for every non-translated key-down in every application.
constexpr uint64_t ContextResetMask() {
  uint64_t mask = 0;
  for (uint32_t key : ContextResetKeys) mask |= uint64_t{1} << key;
  return mask;
}

bool IsContextResetKey(uint32_t virtual_key) {
  static_assert(ContextResetMask() != 0);
  return virtual_key < 64 && ((ContextResetMask() >> virtual_key) & 1) != 0;
}

bool IsTranslatable(const KeyEvent& event, const TranslatorSettings& settings) {
  return settings.bypass == 0 && !event.control_down && !event.extended &&
         KeyToAscii(event.shift_down ? 1 : 0, event.scan_code) != 0;
}

HookVerdict TranslateKeyDown(const KeyEvent& event, const TranslatorSettings& settings,
                             TranslatorHost& host) {
  if (IsActivationKey(event.virtual_key, settings.activation_key)) {
    host.ToggleActivation();
    return HookVerdict::PassOn;
  }
  if (!IsTranslatable(event, settings)) {
    if (IsContextResetKey(event.virtual_key)) ResetSyllableContext();
    return HookVerdict::PassOn;
  }
  // Another translation is being typed (here or in another process): leave
  // the key alone rather than interleave two syllables.
  if (!host.TrySetBusy()) return HookVerdict::EndChain;

  uint16_t output[kOutputBufferUnits] = {};
  uint32_t count = 0;
  const int32_t shift = event.shift_down ? 1 : 0;
  Composer* compose = ConvertToJola;
  if (settings.kbd_type == 1) {
    compose = ConvertToAcip;
  } else if (settings.kbd_type == 2) {
    compose = ConvertToEwts;
  }
  compose(shift, event.scan_code, SyllableContext, output, &count);
  host.SendText(count, output);
  host.SetBusy(false);
  return HookVerdict::EndChain;
}

}  // namespace

uint32_t ActivationVirtualKey(int32_t selector) {
  switch (selector) {
    case 0:
      return kVkScrollLock;
    case 1:
      return kVkNumLock;
    case 2:
      return kVkCapsLock;
    default:
      return 0;
  }
}

bool IsActivationKey(uint32_t virtual_key, int32_t selector) {
  const uint32_t lock_key = ActivationVirtualKey(selector);
  return lock_key != 0 && virtual_key == lock_key;
}

void ResetSyllableContext() {
  SyllableContext[0] = 0;
}

HookVerdict TranslateKeyEvent(const KeyEvent& event, TranslatorHost& host) {
  const TranslatorSettings settings = host.ReadSettings();
  switch (event.kind) {
    case KeyEventKind::KeyDown:
      return TranslateKeyDown(event, settings, host);
    case KeyEventKind::KeyUp:
      if (!IsTranslatable(event, settings)) return HookVerdict::PassOn;
      host.ReplaceKeyUp();
      return HookVerdict::EndChain;
    case KeyEventKind::LeftButtonDown:
    case KeyEventKind::LeftButtonDoubleClick:
      ResetSyllableContext();
      return HookVerdict::PassOn;
    case KeyEventKind::Other:
      break;
  }
  return HookVerdict::PassOn;
}

}  // namespace varnex
