// EWTS (Extended Wylie) text to Tibetan Unicode, streaming: code points go in
// in pieces of any size, the Tibetan comes out as soon as each stack is
// decided. The converter holds a few characters of look-ahead and at most the
// stacks of one run of letters between tshegs (kMaxPendingTokens tokens), so
// its memory is the same whatever the length of the text.
//
// It converts as the converter jsewts (fromWylie, default options) does,
// with its lenient ("sloppy") reading: curly apostrophes are 'a-chung, G C B
// L P Z are read in lower case, a space before "(" or a digit and after "_",
// ")" or "/" is "_", a run of spaces is one tsheg, spaces after a line break
// and white space at the start of the text are dropped. Where it departs from
// jsewts, it follows the EWTS standard:
//   - text in [...] passes exactly as written (jsewts applies the lenient
//     reading there too);
//   - \uXXXX and \UXXXXXXXX take upper-case hexadecimal digits, and \U
//     escapes beyond U+FFFF give that character (jsewts keeps its low 16
//     bits).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/convert_output.h"

namespace varnex {

class EwtsToTibetan {
 public:
  static constexpr uint32_t kMaxPendingTokens = 256;

  explicit EwtsToTibetan(ConvertOutput& output) : out_(output) {}
  EwtsToTibetan(const EwtsToTibetan&) = delete;
  EwtsToTibetan& operator=(const EwtsToTibetan&) = delete;

  void Put(const char32_t* text, size_t length);
  // The end of the text: converts what is held and hands on all output.
  void Finish();

  struct Token {
    uint8_t symbol;      // index of the EWTS symbol table, or a kind beyond it
    char32_t character;  // the (first) character as typed, or an escape's value
    TextPosition position;
  };

 private:
  // Characters taken in, and the look-ahead a token needs: \UXXXXXXXX and
  // the character after it, whose reading may change a space.
  static constexpr uint32_t kBufferCharacters = 4096;
  static constexpr uint32_t kTokenLookahead = 11;

  void TakeTokens(bool at_end);
  char32_t Filtered(uint32_t index) const;
  void Consume(uint32_t count);
  void HandleToken(const Token& token);
  void HandleInBracket(const Token& token);
  void HandleOutside(const Token& token);
  void ConvertPending(bool complete);
  void PassThrough(const Token& token);
  void AddEscape(const Token& token);
  void AddInvalid(const Token& token);

  ConvertBuffer out_;
  char32_t characters_[kBufferCharacters];
  uint32_t begin_ = 0;  // the next character to read
  uint32_t end_ = 0;
  char32_t last_consumed_ = 0;  // the character before characters_[begin_]
  TextPosition position_;       // of characters_[begin_]
  bool at_text_start_ = true;   // white space there is dropped
  bool skip_spaces_ = false;    // after a tsheg or a line break
  uint32_t bracket_depth_ = 0;
  TextPosition bracket_position_;
  Token pending_[kMaxPendingTokens];  // the letters, vowels and marks of a run
  uint32_t pending_count_ = 0;
};

}  // namespace varnex
