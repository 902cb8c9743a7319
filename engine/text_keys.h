// The keys that type a given text: for a keyboard type and the Tibetan
// digits setting, the presses of US-keyboard keys that give exactly that
// text when they are typed one after another through the keystroke
// translator, starting with an empty syllable and fresh composer state.
//
// Streaming: the text is fed one code point at a time, and the keys of each
// piece (a syllable and the marks after it, or a line's end) are handed out
// as soon as the piece has ended; memory stays the same whatever the length
// of the text. A character that no key sequence types where it stands is
// reported with its line and column and left out; the keys for the rest of
// the text follow as usual.
//
// Not for the hook library: it runs the composers on their per-process
// state, which it resets, so a process must not type through the hook while
// it uses a TextKeys.
#pragma once

#include <cstdint>

#include "engine/keytable.h"

namespace varnex {

// One key press (down and up).
struct TextKey {
  // The PC scan code of the key on a US keyboard (a row of KeyTable), or
  // kTextKeyEnterScanCode for the Enter key.
  uint8_t scan_code;
  bool shift;
  // What the key types on a US keyboard, KeyToAscii(shift, scan_code), or
  // '\n' for Enter. Shift with the space bar types ' ' too, and differs from
  // the space bar alone in JOLA and TCRC: a notation must show shift there.
  char character;
};

inline constexpr uint8_t kTextKeyEnterScanCode = kScanEnter;

// Receives what a TextKeys finds, in the order of the text.
class TextKeySink {
 public:
  virtual void Key(const TextKey& key) = 0;
  // code_point cannot be typed at line and column (both from 1; the column
  // counts code points): it is left out of the keys.
  virtual void Untypeable(char32_t code_point, uint64_t line, uint64_t column) = 0;

 protected:
  ~TextKeySink() = default;
};

class TextKeys {
 public:
  // kbd_type: KbdType, 0 JOLA, 1 ACIP, 2 EWTS, 3 TCRC (any other value types
  // JOLA, as in the translator). tibetan_digits: the setting of that name.
  TextKeys(int32_t kbd_type, bool tibetan_digits, TextKeySink& sink);
  TextKeys(const TextKeys&) = delete;
  TextKeys& operator=(const TextKeys&) = delete;
  ~TextKeys();

  // The next code point of the text. A newline ('\n') is typed as Enter; a
  // carriage return right before it belongs to it and is dropped.
  void Put(char32_t code_point);
  // The text has ended: hands out the keys of what is still pending. The
  // TextKeys may then take a new text, typed as into an empty window.
  void Finish();

 private:
  struct State;
  State* state_;
};

}  // namespace varnex
