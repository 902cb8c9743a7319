#include "tools/typist.h"

#include <cstdio>

#include "engine/acip.h"
#include "engine/ewts.h"
#include "engine/keytable.h"

namespace varnex {

namespace {

// Virtual keys of the US layout, by scan code (0 = no key in the table).
constexpr uint32_t kUsVirtualKeys[kKeyTableRows] = {
    0,   27,  '1', '2', '3', '4', '5',  '6',  '7',  '8',  '9',  '0',  0xBD, 0xBB, 8,
    9,   'Q', 'W', 'E', 'R', 'T', 'Y',  'U',  'I',  'O',  'P',  0xDB, 0xDD, 13,   17,
    'A', 'S', 'D', 'F', 'G', 'H', 'J',  'K',  'L',  0xBA, 0xDE, 0xC0, 16,   0xDC, 'Z',
    'X', 'C', 'V', 'B', 'N', 'M', 0xBC, 0xBE, 0xBF, 16,   0x6A, 18,   ' ',
};

// The syllable context as it stands.
std::u16string SyllableText() {
  std::u16string text;
  for (const uint16_t* u = SyllableContext; *u != 0; ++u) text.push_back(static_cast<char16_t>(*u));
  return text;
}

}  // namespace

uint32_t UsVirtualKey(uint32_t scan) {
  return scan < kKeyTableRows ? kUsVirtualKeys[scan] : 0;
}

std::optional<KeyStroke> KeyForCharacter(char32_t c) {
  if (c == U'\n') return KeyStroke{kVkEnter, kScanEnter, false};
  if (c == U'\b') return KeyStroke{kVkBackspace, kScanBackspace, false};
  // KeyToAscii gives 0 for a key without a character, so a search for 0 would wrongly match such a
  // key.
  if (c == 0 || c > 0x7F) return std::nullopt;
  for (int shift = 0; shift <= 1; ++shift) {
    for (uint32_t scan = 0; scan < kKeyTableRows; ++scan) {
      if (static_cast<unsigned char>(KeyToAscii(shift, scan)) == c) {
        return KeyStroke{UsVirtualKey(scan), scan, shift != 0};
      }
    }
  }
  return std::nullopt;
}

std::optional<KeyStroke> KeyForStreamCharacter(char c) {
  if (c == '\t') return KeyStroke{' ', kScanSpace, true};
  return KeyForCharacter(static_cast<unsigned char>(c));
}

HookVerdict ModelPlatform::Handle(const KeyEvent& event) {
  const bool took_busy = !busy;
  busy = true;
  TranslatorSettings read = settings;
  read.busy = took_busy ? 0 : 1;
  KeyAction action = TranslateKeyEvent(event, read);
  if (action.switches_mode) {
    ToggleActivation();
    TranslatorSettings now = settings;
    now.busy = read.busy;
    action = AfterModeSwitch(event, now, read.bypass == 0);
  }
  if (action.begins_syllable) SyllableBegins(event.window);
  if (action.erase != 0 && !ScreenHoldsSyllable()) {
    action = ActionOffScreen(action);
    if (action.begins_syllable) SyllableBegins(event.window);
  }
  switch (action.message) {
    case KeyAction::Message::Replace:
      SendText(action.erase, ActionText);
      break;
    case KeyAction::Message::FollowErasures:
      EraseBefore(action.erase);
      break;
    case KeyAction::Message::NullKeyUp:
      ReplaceKeyUp();
      break;
    case KeyAction::Message::Pass:
      break;
  }
  if (took_busy) busy = false;
  return action.verdict;
}

void EditorModel::SendText(uint32_t count, const uint16_t* units) {
  ++send_calls;
  last_count = count;
  last_output.clear();
  for (uint32_t i = 0; i < count && !text.empty(); ++i) text.pop_back();
  for (const uint16_t* u = units; *u != 0; ++u) {
    last_output.push_back(static_cast<char16_t>(*u));
    text.push_back(static_cast<char16_t>(*u));
  }
}

void EditorModel::EraseBefore(uint32_t count) {
  ++erase_before_calls;
  last_erased_before = count;
  for (uint32_t i = 0; i < count && !text.empty(); ++i) text.pop_back();
}

void EditorModel::ReceivePlainKey(const KeyStroke& key) {
  if (key.virtual_key == kVkEnter) {
    text.push_back(u'\n');
    return;
  }
  if (key.virtual_key == kVkBackspace) {
    if (!text.empty()) text.pop_back();
    return;
  }
  const char c = KeyToAscii(key.shift ? 1 : 0, key.scan_code);
  if (c != 0) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

Typist::Typist(int32_t kbd_type) {
  host_.settings.kbd_type = kbd_type;
  ResetSyllableContext();
  ResetAcipState();
  ResetEwtsState();
}

TraceStep Typist::Press(const KeyStroke& key, std::string label) {
  TraceStep step;
  step.key = std::move(label);
  const int sends_before = host_.send_calls;
  const int erasures_before = host_.erase_before_calls;

  KeyEvent event{KeyEventKind::KeyDown, key.virtual_key, key.scan_code, key.shift, false};
  const HookVerdict verdict = host_.Handle(event);
  // After erasures in front of it, the key itself reaches the editor.
  const bool erased_before = host_.erase_before_calls != erasures_before;
  if (verdict == HookVerdict::PassOn || erased_before) host_.ReceivePlainKey(key);
  event.kind = KeyEventKind::KeyUp;
  host_.Handle(event);

  if (host_.send_calls != sends_before) {
    step.backspaces = host_.last_count;
    step.output = host_.last_output;
  } else if (erased_before) {
    step.backspaces = host_.last_erased_before;
  }
  step.context = SyllableText();
  return step;
}

TraceStep Typist::PressPassingKey(const KeyEvent& down, std::string label) {
  TraceStep step;
  step.key = std::move(label);
  const int erasures_before = host_.erase_before_calls;
  host_.Handle(down);
  KeyEvent up = down;
  up.kind = down.kind == KeyEventKind::SystemKeyDown ? KeyEventKind::Other : KeyEventKind::KeyUp;
  host_.Handle(up);
  if (host_.erase_before_calls != erasures_before) step.backspaces = host_.last_erased_before;
  step.context = SyllableText();
  return step;
}

std::string KeyLabel(char32_t c) {
  const std::optional<KeyStep> step = KeyStepForCharacter(c);
  return step ? KeyName(*step) : std::string(1, static_cast<char>(c));
}

TraceStep Typist::PressStep(const KeyStep& step_key) {
  constexpr uint32_t kVkShift = 16;
  KeyStep key = step_key;
  if (key.virtual_key == kVkShift && key.kind != KeyStep::Kind::Press) {
    shift_held_ = key.kind == KeyStep::Kind::Down;
  } else if (shift_held_ && key.character == 0) {
    key.shift = true;
  } else if (shift_held_ && key.kind == KeyStep::Kind::Press) {
    // A character typed with Shift held: the key's shifted character.
    key.shift = true;
    key.character = 0;
  }
  const KeyStroke stroke{key.virtual_key, key.scan_code, key.shift};
  if (key.kind == KeyStep::Kind::Click) {
    TraceStep step;
    step.key = KeyName(key);
    const int erasures_before = host_.erase_before_calls;
    host_.Handle({KeyEventKind::LeftButtonDown, 1, 0, false, false});
    if (host_.erase_before_calls != erasures_before) step.backspaces = host_.last_erased_before;
    step.context = SyllableText();
    return step;
  }
  if (key.control || key.alt || key.extended) {
    KeyEvent down{key.alt ? KeyEventKind::SystemKeyDown : KeyEventKind::KeyDown, key.virtual_key,
                  key.scan_code, key.shift, key.control};
    down.extended = key.extended;
    return PressPassingKey(down, KeyName(key));
  }
  if (key.kind == KeyStep::Kind::Press) return Press(stroke, KeyName(key));
  TraceStep step;
  step.key = FormatKey(key);
  KeyEvent event{key.kind == KeyStep::Kind::Down ? KeyEventKind::KeyDown : KeyEventKind::KeyUp,
                 key.virtual_key, key.scan_code, key.shift, false};
  const int sends_before = host_.send_calls;
  const HookVerdict verdict = host_.Handle(event);
  if (key.kind == KeyStep::Kind::Down && verdict == HookVerdict::PassOn) {
    host_.ReceivePlainKey(stroke);
  }
  if (host_.send_calls != sends_before) {
    step.backspaces = host_.last_count;
    step.output = host_.last_output;
  }
  step.context = SyllableText();
  return step;
}

ParsedKeys Typist::TypeKeys(std::string_view notation, std::vector<TraceStep>* trace) {
  ParsedKeys parsed = ParseKeys(notation);
  for (const KeyStep& key : parsed.steps) {
    TraceStep step = PressStep(key);
    if (trace != nullptr) trace->push_back(std::move(step));
  }
  return parsed;
}

TraceStep Typist::PressActivationKey() {
  constexpr uint32_t kVkScrollLock = 145, kScanScrollLock = 70;
  // Overwrites any activation key the host had chosen, and the setting stays after the press.
  host_.settings.activation_key = 0;
  return Press({kVkScrollLock, kScanScrollLock, false}, "ScrollLock");
}

// Characters before the failing one stay typed, and their steps stay in the trace, which is
// appended to and never cleared here.
std::optional<size_t> Typist::Type(std::u32string_view text, std::vector<TraceStep>* trace) {
  for (size_t i = 0; i < text.size(); ++i) {
    const std::optional<KeyStroke> key = KeyForCharacter(text[i]);
    if (!key) return i;
    TraceStep step = Press(*key, KeyLabel(text[i]));
    if (trace != nullptr) trace->push_back(std::move(step));
  }
  return std::nullopt;
}

std::string FormatUnits(std::u16string_view text, const char* prefix) {
  std::string result;
  char buffer[16];
  for (char16_t unit : text) {
    // The separator, four digits and the terminator leave room for a prefix of ten characters;
    // snprintf cuts off anything longer.
    std::snprintf(buffer, sizeof buffer, "%s%s%04X", result.empty() ? "" : " ", prefix,
                  static_cast<unsigned>(unit));
    result += buffer;
  }
  return result;
}

std::string TraceLine(const TraceStep& step) {
  return step.key + "\t" + std::to_string(step.backspaces) + "\t" + FormatCodePoints(step.output) +
         "\t" + FormatCodePoints(step.context);
}

}  // namespace varnex
