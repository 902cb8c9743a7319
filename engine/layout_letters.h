// The letters of a keyboard layout: for each virtual key and Shift state,
// the US key that types the same ASCII character. The hook library hands the
// transliterations that key; the keyboard manager labels its chart with it.
// The platform supplies the layout's answer for a character (VkKeyScanEx's
// form: the virtual key in the low byte, the modifiers in the high byte, -1
// when no key types it), so the rule itself runs and is tested anywhere.
// Header-only and without allocation: the hook library builds the table in
// every process that it enters.
#pragma once

#include <cstdint>

#include "engine/keytable.h"
#include "engine/translator.h"

namespace varnex {

// An entry: the US scan code + 1, with Shift in bit 8; 0 when the layout's
// character is no ASCII, or no US key types it, or the key has none. By
// virtual key and layer: plain, Shift, AltGr (Control+Alt).
inline constexpr uint32_t kAltGraphLayer = 2;
using LayoutLetters = uint16_t[256][3];
inline constexpr uint16_t kNoLetter = 0;
inline constexpr uint32_t kLetterShiftBit = 0x100;

inline uint32_t LetterScanCode(uint16_t entry) {
  return (entry & 0xFFu) - 1u;
}
inline bool LetterShift(uint16_t entry) {
  return (entry & kLetterShiftBit) != 0;
}

// The US key that types the character c, as an entry.
inline uint16_t UsKeyOf(char c) {
  for (uint32_t scan = 0; scan < kKeyTableRows; ++scan) {
    for (int32_t shift = 0; shift < 2; ++shift) {
      if (KeyToAscii(shift, scan) == c) {
        return static_cast<uint16_t>((scan + 1) | (shift != 0 ? kLetterShiftBit : 0));
      }
    }
  }
  return kNoLetter;
}

// The layer of a key's character by VkKeyScanEx's modifiers (Shift 1,
// Control 2, Alt 4): plain, Shift, AltGr; 3 for any other combination.
inline uint32_t LayerOfModifiers(uint32_t modifiers) {
  switch (modifiers) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 6:
      return kAltGraphLayer;
    default:
      return 3;
  }
}

// Reads a keyboard layout for the characters first to end - 1:
// key_of_character(c) answers as VkKeyScanEx does (virtual key in the low
// byte, the modifiers in the next, negative for none). Each key and layer
// that table has (plain and Shift, and AltGr where it has a third) gets
// entry_of(c) for the first character it types, in a table that starts all
// empty. Where the layout types two characters with one key (it should not),
// the first stays.
template <typename Table, typename KeyOfCharacter, typename EntryOf>
void ReadLayoutKeys(Table& table, uint16_t empty, uint16_t first, uint16_t end,
                    KeyOfCharacter key_of_character, EntryOf entry_of) {
  for (auto& key : table) {
    for (auto& layer : key) layer = empty;
  }
  constexpr uint32_t kLayers = sizeof table[0] / sizeof table[0][0];
  for (uint16_t c = first; c < end; ++c) {
    const int32_t found = key_of_character(c);
    if (found < 0) continue;
    const uint32_t layer = LayerOfModifiers((static_cast<uint32_t>(found) >> 8) & 0xFF);
    if (layer >= kLayers) continue;
    uint16_t& entry = table[found & 0xFF][layer];
    if (entry == empty) entry = entry_of(c);
  }
}

// Gives a key event the US key of its letter in letters (KeyEvent's
// letter_scan_code and letter_shift). With AltGr (Control and Alt) held,
// the letter is the one of the AltGr layer and the key has no position of
// its own: the transliterations type that letter, the positional layouts let
// it pass; where that layer has none, the key stays Control and Alt with a
// key, and passes.
inline void SetLetterOf(const LayoutLetters& letters, KeyEvent* event, bool alt_graph) {
  const uint32_t layer = alt_graph ? kAltGraphLayer : event->shift_down ? 1 : 0;
  const uint16_t entry = letters[event->virtual_key & 0xFF][layer];
  if (alt_graph) {
    if (entry == kNoLetter) return;
    event->control_down = false;
    event->scan_code = KeyEvent::kNoUsKey;
  }
  if (entry == kNoLetter) {
    event->letter_scan_code = KeyEvent::kNoUsKey;
    return;
  }
  event->letter_scan_code = LetterScanCode(entry);
  event->letter_shift = LetterShift(entry);
}

// Fills letters from key_of_character(c) for the printable ASCII characters
// (ReadLayoutKeys).
template <typename KeyOfCharacter>
void BuildLayoutLetters(LayoutLetters& letters, KeyOfCharacter key_of_character) {
  ReadLayoutKeys(letters, kNoLetter, 0x20, 0x7F, key_of_character,
                 [](uint16_t c) { return UsKeyOf(static_cast<char>(c)); });
}

}  // namespace varnex
