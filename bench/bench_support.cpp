/*
 * Turns text into the key presses that type it and clears the engine state that lasts from one key
 * to the next, so that each benchmark can start alike.
 */
#include "bench/bench_support.h"

#include <cstdio>
#include <cstdlib>

#include "engine/acip.h"
#include "engine/ewts.h"

namespace varnex {

std::vector<KeyStroke> KeyStrokesFor(std::string_view text) {
  std::vector<KeyStroke> keys;
  keys.reserve(text.size());
  for (char c : text) {
    const std::optional<KeyStroke> key = KeyForStreamCharacter(c);
    // Ending the program here, not skipping the character, keeps one key per character.
    if (!key) {
      std::fprintf(stderr, "no key types the character 0x%02X\n", static_cast<unsigned char>(c));
      std::exit(1);
    }
    keys.push_back(*key);
  }
  return keys;
}

std::vector<KeyStroke> TranslatedKeyStrokesFor(std::string_view text) {
  std::vector<KeyStroke> keys;
  for (const KeyStroke& key : KeyStrokesFor(text)) {
    if (key.virtual_key != kVkEnter) keys.push_back(key);
  }
  return keys;
}

void ResetProcessState() {
  ResetSyllableContext();
  ResetAcipState();
  ResetEwtsState();
}

}  // namespace varnex
