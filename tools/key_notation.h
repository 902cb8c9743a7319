// Key sequences written as text, read and printed in this one place: a
// printable US-keyboard character stands for the key that types it, a newline
// for Enter, and keys that type no character are named in braces:
//
//   "bkra shis{BS}s{Enter}"   "{Shift+space}"   "{Shift down}k{Shift up}"
//
// Names: BS, Enter, Tab, Esc, Left, Right, Up, Down, Home, End, Delete,
// space, ScrollLock, NumLock, CapsLock, Click (a left click), Shift, Control,
// Alt; "Mod+name" presses a key with modifiers held; "name down" and
// "name up" give a press or a release its own step. "{{" and "}}" are the
// braces themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnex {

struct KeyStep {
  enum class Kind : uint8_t { Press, Down, Up, Click };
  Kind kind = Kind::Press;
  uint32_t virtual_key = 0;
  uint32_t scan_code = 0;
  bool shift = false;
  bool control = false;
  bool alt = false;
  // A key of the extended block (the arrows, Home, End, Delete).
  bool extended = false;
  // The character the step was written as, 0 for a named key.
  char32_t character = 0;
};

struct ParsedKeys {
  std::vector<KeyStep> steps;
  // Where the text is no notation (an unknown name, an unclosed brace, a
  // character no US key types): its offset, and what is wrong.
  std::optional<size_t> error_at;
  std::string error;
};

ParsedKeys ParseKeys(std::string_view text);

// The notation of one step, as ParseKeys reads it back: "k", "{BS}", "\n"
// for Enter, "{Shift+space}", "{Shift down}", "{{".
std::string FormatKey(const KeyStep& step);
std::string FormatKeys(const std::vector<KeyStep>& steps);

// The step that types c on a US keyboard (a newline is Enter, the character 8
// Backspace), or none.
std::optional<KeyStep> KeyStepForCharacter(char32_t c);

// The notation of the key of a US keyboard with that scan code (a row of
// KeyTable, or 28 for Enter), with or without Shift: the character it types,
// or its name in braces for a key that types none or types with Shift what
// it types without ("{Shift+space}"). Empty for a key the notation has no
// name for.
std::string KeyNotation(uint32_t scan_code, bool shift);

// The name a trace gives a step: its character, or the name alone ("Enter",
// "BS", "space").
std::string KeyName(const KeyStep& step);

}  // namespace varnex
