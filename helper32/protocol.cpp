/*
 * Reads the process id in one forward pass: past the program name and blanks, through the digits,
 * then only blanks up to the terminator.
 */
#include "helper32/protocol.h"

namespace helper32 {
namespace {

bool IsBlank(char16_t unit) {
  return unit == u' ' || unit == u'\t';
}

// Past the program name as the platform's command-line rules delimit it.
const char16_t* SkipProgram(const char16_t* at) {
  if (*at == u'"') {
    ++at;
    while (*at != 0 && *at != u'"') ++at;
    // Without a closing quote this stays on the terminator, so the caller cannot read past it.
    return *at == u'"' ? at + 1 : at;
  }
  while (*at != 0 && !IsBlank(*at)) ++at;
  return at;
}

}  // namespace

bool ParseManagerProcessId(const char16_t* command_line, uint32_t* process_id) {
  if (command_line == nullptr) return false;
  const char16_t* at = SkipProgram(command_line);
  while (IsBlank(*at)) ++at;
  uint64_t value = 0;
  int digits = 0;
  for (; *at >= u'0' && *at <= u'9'; ++at, ++digits) {
    value = value * 10 + static_cast<uint64_t>(*at - u'0');
    // Checked after each digit, so the next multiplication starts from at most 4294967295 and
    // cannot overflow 64 bits.
    if (value > UINT32_MAX) return false;
  }
  while (IsBlank(*at)) ++at;
  if (digits == 0 || value == 0 || *at != 0) return false;
  *process_id = static_cast<uint32_t>(value);
  return true;
}

}  // namespace helper32
