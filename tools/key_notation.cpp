#include "tools/key_notation.h"

#include <iterator>

#include "engine/keytable.h"
#include "tools/typist.h"

namespace varnex {

namespace {

struct NamedKey {
  const char* name;
  uint32_t virtual_key;
  uint32_t scan_code;
  bool extended;
};

constexpr NamedKey kNamedKeys[] = {
    {"BS", 8, 14, false},           {"Enter", 13, 28, false},   {"Tab", 9, 15, false},
    {"Esc", 27, 1, false},          {"space", 32, 57, false},   {"Left", 0x25, 75, true},
    {"Up", 0x26, 72, true},         {"Right", 0x27, 77, true},  {"Down", 0x28, 80, true},
    {"Home", 0x24, 71, true},       {"End", 0x23, 79, true},    {"Delete", 0x2E, 83, true},
    {"ScrollLock", 145, 70, false}, {"NumLock", 144, 69, true}, {"CapsLock", 20, 58, false},
    {"Shift", 16, 42, false},       {"Control", 17, 29, false}, {"Alt", 18, 56, false},
};

const NamedKey* NamedKeyOf(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (name == key.name) return &key;
  }
  return nullptr;
}

const NamedKey* NamedKeyOf(uint32_t virtual_key) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.virtual_key == virtual_key) return &key;
  }
  return nullptr;
}

KeyStep StepOf(const NamedKey& key) {
  KeyStep step;
  step.virtual_key = key.virtual_key;
  step.scan_code = key.scan_code;
  step.extended = key.extended;
  return step;
}

// One name in braces: "[Mod+]...key[ down| up]", key a name or a character.
std::optional<KeyStep> ParseBraced(std::string_view inside, std::string* error) {
  if (inside == "Click") {
    KeyStep click;
    click.kind = KeyStep::Kind::Click;
    return click;
  }
  KeyStep::Kind kind = KeyStep::Kind::Press;
  for (const auto& [suffix, suffix_kind] :
       {std::pair{std::string_view(" down"), KeyStep::Kind::Down},
        std::pair{std::string_view(" up"), KeyStep::Kind::Up}}) {
    if (inside.size() > suffix.size() && inside.substr(inside.size() - suffix.size()) == suffix) {
      inside.remove_suffix(suffix.size());
      kind = suffix_kind;
      break;
    }
  }
  bool shift = false, control = false, alt = false;
  for (size_t plus;
       (plus = inside.find('+')) != std::string_view::npos && plus + 1 < inside.size();) {
    const std::string_view modifier = inside.substr(0, plus);
    if (modifier == "Shift") {
      shift = true;
    } else if (modifier == "Control" || modifier == "Ctrl") {
      control = true;
    } else if (modifier == "Alt") {
      alt = true;
    } else {
      *error = "unknown modifier \"" + std::string(modifier) + "\"";
      return std::nullopt;
    }
    inside.remove_prefix(plus + 1);
  }
  std::optional<KeyStep> step;
  if (const NamedKey* named = NamedKeyOf(inside)) {
    step = StepOf(*named);
  } else if (inside.size() == 1) {
    step = KeyStepForCharacter(static_cast<unsigned char>(inside[0]));
  }
  if (!step) {
    *error = "unknown key \"" + std::string(inside) + "\"";
    return std::nullopt;
  }
  step->kind = kind;
  step->shift = step->shift || shift;
  step->control = control;
  step->alt = alt;
  step->character = 0;
  return step;
}

}  // namespace

std::optional<KeyStep> KeyStepForCharacter(char32_t c) {
  const std::optional<KeyStroke> stroke = KeyForCharacter(c);
  if (!stroke) return std::nullopt;
  KeyStep step;
  step.virtual_key = stroke->virtual_key;
  step.scan_code = stroke->scan_code;
  step.shift = stroke->shift;
  step.character = c;
  return step;
}

ParsedKeys ParseKeys(std::string_view text) {
  ParsedKeys parsed;
  const auto fail = [&](size_t at, std::string what) {
    parsed.error_at = at;
    parsed.error = std::move(what);
    return parsed;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      parsed.steps.push_back(*KeyStepForCharacter(static_cast<unsigned char>(c)));
      ++i;
      continue;
    }
    if (c == '}') return fail(i, "a \"}\" that closes nothing (\"}}\" is the brace itself)");
    if (c == '{') {
      const size_t close = text.find('}', i + 1);
      if (close == std::string_view::npos) return fail(i, "a \"{\" without its \"}\"");
      std::string error;
      const std::optional<KeyStep> step = ParseBraced(text.substr(i + 1, close - i - 1), &error);
      if (!step) return fail(i, error);
      parsed.steps.push_back(*step);
      i = close;
      continue;
    }
    const std::optional<KeyStep> step = KeyStepForCharacter(static_cast<unsigned char>(c));
    if (!step) return fail(i, "no key types this character");
    parsed.steps.push_back(*step);
  }
  return parsed;
}

std::string KeyName(const KeyStep& step) {
  if (step.kind == KeyStep::Kind::Click) return "Click";
  if (step.character != 0 && step.character != U'\n' && step.character != U'\b' &&
      step.character != U' ') {
    return std::string(1, static_cast<char>(step.character));
  }
  if (const NamedKey* named = NamedKeyOf(step.virtual_key)) return named->name;
  // A letter key named by its unshifted character.
  for (char32_t c = 0x21; c < 0x7F; ++c) {
    const std::optional<KeyStroke> stroke = KeyForCharacter(c);
    if (stroke && !stroke->shift && stroke->virtual_key == step.virtual_key) {
      return std::string(1, static_cast<char>(c));
    }
  }
  return "?";
}

std::string FormatKey(const KeyStep& step) {
  const bool plain = step.kind == KeyStep::Kind::Press && !step.control && !step.alt;
  if (plain && step.character != 0 && step.character != U'\b') {
    if (step.character == U'{') return "{{";
    if (step.character == U'}') return "}}";
    return std::string(1, static_cast<char>(step.character));
  }
  if (step.kind == KeyStep::Kind::Click) return "{Click}";
  std::string name;
  if (step.control) name += "Control+";
  if (step.alt) name += "Alt+";
  // A character's own Shift is part of the character.
  if (step.shift && step.character == 0) name += "Shift+";
  name += KeyName(step);
  if (step.kind == KeyStep::Kind::Down) name += " down";
  if (step.kind == KeyStep::Kind::Up) name += " up";
  return "{" + name + "}";
}

std::string KeyNotation(uint32_t scan_code, bool shift) {
  if (scan_code == 28) return FormatKey(*KeyStepForCharacter(U'\n'));
  const char c = KeyToAscii(shift ? 1 : 0, scan_code);
  if (c != 0) {
    const std::optional<KeyStep> step = KeyStepForCharacter(static_cast<unsigned char>(c));
    if (step && step->scan_code == scan_code && step->shift == shift) return FormatKey(*step);
  }
  for (const NamedKey& key : kNamedKeys) {
    if (key.scan_code != scan_code || key.extended) continue;
    KeyStep step = StepOf(key);
    step.shift = shift;
    return FormatKey(step);
  }
  return {};
}

std::string FormatKeys(const std::vector<KeyStep>& steps) {
  std::string text;
  for (const KeyStep& step : steps) text += FormatKey(step);
  return text;
}

}  // namespace varnex
