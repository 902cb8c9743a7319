#include "tools/typist.h"

#include <cstdio>

#include "engine/acip.h"
#include "engine/keytable.h"

namespace {

// Virtual keys of the US layout, by scan code (0 = no key in the table).
constexpr uint32_t kUsVirtualKeys[kKeyTableRows] = {
    0,   27,  '1', '2', '3', '4', '5',  '6',  '7',  '8',  '9',  '0',  0xBD, 0xBB, 8,
    9,   'Q', 'W', 'E', 'R', 'T', 'Y',  'U',  'I',  'O',  'P',  0xDB, 0xDD, 13,   17,
    'A', 'S', 'D', 'F', 'G', 'H', 'J',  'K',  'L',  0xBA, 0xDE, 0xC0, 16,   0xDC, 'Z',
    'X', 'C', 'V', 'B', 'N', 'M', 0xBC, 0xBE, 0xBF, 16,   0x6A, 18,   ' ',
};

}  // namespace

uint32_t UsVirtualKey(uint32_t scan) {
  return scan < kKeyTableRows ? kUsVirtualKeys[scan] : 0;
}

std::optional<KeyStroke> KeyForCharacter(char32_t c) {
  if (c == U'\n') return KeyStroke{kVkEnter, kScanEnter, false};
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

void EditorHost::SendText(uint32_t count, const uint16_t* units) {
  ++send_calls;
  last_count = count;
  last_output.clear();
  for (uint32_t i = 0; i < count && !text.empty(); ++i) text.pop_back();
  for (const uint16_t* u = units; *u != 0; ++u) {
    last_output.push_back(static_cast<char16_t>(*u));
    text.push_back(static_cast<char16_t>(*u));
  }
}

void EditorHost::ReceivePlainKey(const KeyStroke& key) {
  if (key.virtual_key == kVkEnter) {
    text.push_back(u'\n');
    return;
  }
  const char c = KeyToAscii(key.shift ? 1 : 0, key.scan_code);
  if (c != 0) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

Typist::Typist(int32_t kbd_type) {
  host_.settings.kbd_type = kbd_type;
  ResetSyllableContext();
  ResetAcipState();
}

TraceStep Typist::Press(const KeyStroke& key, std::string label) {
  TraceStep step;
  step.key = std::move(label);
  const int sends_before = host_.send_calls;

  KeyEvent event{KeyEventKind::KeyDown, key.virtual_key, key.scan_code, key.shift, false};
  if (TranslateKeyEvent(event, host_) == HookVerdict::PassOn) host_.ReceivePlainKey(key);
  event.kind = KeyEventKind::KeyUp;
  TranslateKeyEvent(event, host_);

  if (host_.send_calls != sends_before) {
    step.backspaces = host_.last_count;
    step.output = host_.last_output;
  }
  for (const uint16_t* u = SyllableContext; *u != 0; ++u) {
    step.context.push_back(static_cast<char16_t>(*u));
  }
  return step;
}

std::optional<size_t> Typist::Type(std::u32string_view text, std::vector<TraceStep>* trace) {
  for (size_t i = 0; i < text.size(); ++i) {
    const std::optional<KeyStroke> key = KeyForCharacter(text[i]);
    if (!key) return i;
    std::string label;
    if (text[i] == U'\n') {
      label = "Enter";
    } else if (text[i] == U' ') {
      label = "space";
    } else {
      label = std::string(1, static_cast<char>(text[i]));
    }
    TraceStep step = Press(*key, std::move(label));
    if (trace != nullptr) trace->push_back(std::move(step));
  }
  return std::nullopt;
}

std::string FormatUnits(std::u16string_view text, const char* prefix) {
  std::string result;
  char buffer[16];
  for (char16_t unit : text) {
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

std::optional<size_t> DecodeUtf8(std::string_view bytes, std::u32string* out) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int extra;
    char32_t c;
    if (lead < 0x80) {
      extra = 0;
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      c = lead & 0x07;
    } else {
      return i;
    }
    if (i + static_cast<size_t>(extra) >= bytes.size() && extra > 0) return i;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return i;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are invalid.
    if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF)) {
      return i;
    }
    out->push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return std::nullopt;
}

namespace {

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string EncodeUtf8(std::u16string_view text) {
  // The composers produce only BMP characters; a lone surrogate is written as
  // U+FFFD rather than as invalid UTF-8.
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(c, &result);
  }
  return result;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string result;
  for (char32_t c : text) AppendUtf8(c, &result);
  return result;
}
