// m17n's bo-ewts input method driven one key at a time, as an input-method
// client drives it. Used only by the comparison benchmarks.
#pragma once

#include <m17n.h>

#include <vector>

struct M17nSession {
  MInputMethod* im = nullptr;
  MInputContext* ic = nullptr;
  MText* produced = nullptr;
  std::vector<MSymbol> keys;  // the keystrokes of the text given to Open

  // False when the input method cannot be opened (m17n-db missing).
  bool Open(const char* ewts_text);
  void Close();

  // One keystroke: the key goes to the input method and any committed text
  // is collected in produced.
  void Press(MSymbol key) {
    if (minput_filter(ic, key, nullptr) == 0) minput_lookup(ic, key, nullptr, produced);
  }
  // One keystroke as a client that inserts what the input method leaves
  // alone: the key's character, or for BackSpace the erasure of the last
  // character produced.
  void PressAsClient(MSymbol key, char character);
  // Commits what is still being composed.
  void Flush();
  void ClearProduced() { mtext_del(produced, 0, mtext_len(produced)); }
};
