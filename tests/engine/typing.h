// Test helpers: type a string through the real translator and describe each
// key's effect compactly as "<backspaces> <output units> | <context units>",
// units in hex, e.g. "2 0F43 | 0F43".
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tools/typist.h"

namespace varnex::test {

inline std::string Hex(std::u16string_view units) {
  return FormatUnits(units, "");
}

inline std::string Brief(const TraceStep& step) {
  std::string result = std::to_string(step.backspaces);
  if (!step.output.empty()) result += " " + Hex(step.output);
  return result + " | " + Hex(step.context);
}

inline std::u32string Widen(std::string_view ascii) {
  return std::u32string(ascii.begin(), ascii.end());
}

// Types keys (one ASCII character per key, shifted characters meaning Shift
// plus the key) into the typist's editor, which keeps its layout and state
// from earlier calls; one Brief line per key.
inline std::vector<std::string> TypeKeys(Typist& typist, std::string_view keys) {
  std::vector<TraceStep> trace;
  const auto failed = typist.Type(Widen(keys), &trace);
  std::vector<std::string> result;
  for (const TraceStep& step : trace) result.push_back(Brief(step));
  if (failed) result.push_back("no key for character " + std::to_string(*failed));
  return result;
}

// Types keys into a fresh editor of the given layout.
inline std::vector<std::string> TypeKeys(KeyboardType kbd_type, std::string_view keys) {
  Typist typist(kbd_type);
  return TypeKeys(typist, keys);
}

inline std::u16string ContextText() {
  std::u16string text;
  for (const uint16_t* u = SyllableContext; *u != 0; ++u) text.push_back(static_cast<char16_t>(*u));
  return text;
}

}  // namespace varnex::test
