// Tibetan Unicode text to EWTS (Extended Wylie), streaming: code points go in
// in pieces of any size and the EWTS comes out syllable by syllable, as the
// converter jsewts (toWylie, default options) writes it: the vowel "a" left
// out where a letter is a prefix or suffix, "." where a prefix could be read
// as the top of a stack ("g.yag"), "+" in stacks that are not Tibetan ones,
// \uXXXX for Tibetan signs EWTS has no letter for, and [...] around text
// that is not Tibetan (spaces before it included).
//
// The converter holds one stack and at most four stacks of a syllable (what
// a syllable's first stacks are depends on the second, its last ones on the
// stacks after them), and counts the spaces in a row: its memory is the same
// whatever the length of the text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/convert_output.h"

namespace varnex {

class TibetanToEwts {
 public:
  // Signs of each kind (subjoined letters, vowels, marks) that one stack
  // holds; a sign beyond them ends the stack.
  static constexpr uint32_t kMaxSigns = 16;

  explicit TibetanToEwts(ConvertOutput& output) : out_(output) {}
  TibetanToEwts(const TibetanToEwts&) = delete;
  TibetanToEwts& operator=(const TibetanToEwts&) = delete;

  void Put(const char32_t* text, size_t length);
  // The end of the text: converts what is held and hands on all output.
  void Finish();

  struct Stack {
    uint8_t letters[kMaxSigns];  // the top letter and the letters below it
    uint8_t vowels[kMaxSigns];
    uint8_t marks[kMaxSigns];
    uint8_t letter_count;
    uint8_t vowel_count;
    uint8_t mark_count;
    uint8_t single;  // the one letter of a stack without signs, or kNoLetter
    bool caret;
    bool visarga;
    bool prefix;
    bool suffix;
    bool second_suffix;
    bool dot;
  };

 private:
  void Take(char32_t c, TextPosition at);
  void EndStack();
  void EndSyllable();
  void AddToSyllable();
  void Write(const Stack& stack);
  void WriteSpaces();
  void AddHexEscape(char32_t c);

  ConvertBuffer out_;
  TextPosition next_position_;
  bool in_stack_ = false;
  Stack stack_{};
  Stack syllable_[4]{};  // stacks of the syllable not yet written
  uint32_t held_ = 0;    // how many of them
  uint32_t syllable_stacks_ = 0;
  uint64_t spaces_ = 0;  // spaces in a row, not yet written
  bool in_brackets_ = false;
};

}  // namespace varnex
