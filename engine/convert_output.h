// What the text converters (EWTS -> Tibetan, Tibetan -> EWTS) give back: the
// converted text, in pieces as it is ready, and the characters they could
// not convert, each with its place in the input.
#pragma once

#include <cstdint>

namespace varnex {

// A place in the input: lines end at U+000A, columns count code points; both
// start at 1.
struct TextPosition {
  uint64_t line = 1;
  uint64_t column = 1;
};

enum class ConvertProblemKind : uint8_t {
  // EWTS: a Latin letter, EWTS sign or other character that means nothing
  // where it stands (outside [...]); it is kept as it is.
  NotEwts,
  // EWTS: "\u" or "\U" not followed by 4 or 8 hexadecimal digits; the escape
  // gives nothing (or the letter after the backslash, at the end of the text).
  BadEscape,
  // EWTS: an escape of a surrogate or of a value beyond U+10FFFF; it gives
  // U+FFFD.
  EscapeNoCharacter,
  // EWTS: a "[" that no "]" closes; the text after it is kept as it is.
  UnclosedBracket,
  // Tibetan: a vowel sign, subjoined letter or mark with no letter before it;
  // it is written as a \u escape.
  SignWithoutLetter,
  // A stack longer than the converter holds (far beyond any real one): it is
  // cut there.
  StackTooLong,
  // kInvalidInput in the input: U+FFFD written in its place.
  InvalidInput,
};

// Put in the place of input that gives no character (bytes that are no
// UTF-8), so that the converter reports it in order with its own problems.
inline constexpr char32_t kInvalidInput = 0x110000;
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct ConvertProblem {
  ConvertProblemKind kind;
  char32_t code_point;  // the character at position
  TextPosition position;
};

// Receives a converter's output. Text arrives in pieces in order; a problem
// is reported when the converter has decided what to do with the character,
// which may be some characters later than when it was put in.
class ConvertOutput {
 public:
  virtual void Write(const char32_t* text, uint32_t length) = 0;
  virtual void Report(const ConvertProblem& problem) = 0;

 protected:
  ~ConvertOutput() = default;
};

// Collects output code points and hands them on in pieces of kUnits.
class ConvertBuffer {
 public:
  static constexpr uint32_t kUnits = 4096;

  explicit ConvertBuffer(ConvertOutput& output) : output_(output) {}

  [[gnu::always_inline]] void Add(char32_t c) {
    if (length_ == kUnits) Flush();
    units_[length_++] = c;
  }
  // ASCII text (EWTS), zero-terminated.
  void AddAscii(const char* text) {
    for (; *text != 0; ++text) Add(static_cast<unsigned char>(*text));
  }
  // Room for count more units (at most kUnits), written directly; Added
  // counts those written.
  char32_t* Room(uint32_t count) {
    if (length_ + count > kUnits) Flush();
    return units_ + length_;
  }
  void Added(uint32_t count) { length_ += count; }
  void Flush() {
    if (length_ > 0) output_.Write(units_, length_);
    length_ = 0;
  }
  void Report(ConvertProblemKind kind, char32_t c, TextPosition at) {
    output_.Report({kind, c, at});
  }

 private:
  ConvertOutput& output_;
  uint32_t length_ = 0;
  char32_t units_[kUnits];
};

}  // namespace varnex
