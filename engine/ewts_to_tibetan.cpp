#include "engine/ewts_to_tibetan.h"

namespace varnex {

namespace {

enum class SymbolKind : uint8_t { Consonant, Vowel, Mark, Punctuation };

// Consonants: the superscripts a letter stands under without "+", and whether
// it is subjoined after a letter without "+". Marks: their class; a stack
// takes the first mark of each class only.
constexpr uint8_t kUnderRa = 0x01;
constexpr uint8_t kUnderLa = 0x02;
constexpr uint8_t kUnderSa = 0x04;
constexpr uint8_t kSubscript = 0x08;
constexpr uint8_t kUnderRLS = kUnderRa | kUnderLa | kUnderSa;

struct Symbol {
  char key[5];
  SymbolKind kind;
  char16_t text[3];  // letter, vowel sign ("a": LETTER A, for a vowel alone), mark, punctuation
  char16_t subjoined[3];  // a letter's subjoined form; "a": SUBJOINED LETTER A
  uint8_t rules;
};

constexpr Symbol kSymbols[] = {
    {"k", SymbolKind::Consonant, {0x0F40}, {0x0F90}, kUnderRLS},
    {"kh", SymbolKind::Consonant, {0x0F41}, {0x0F91}, 0},
    {"g", SymbolKind::Consonant, {0x0F42}, {0x0F92}, kUnderRLS},
    {"gh", SymbolKind::Consonant, {0x0F42, 0x0FB7}, {0x0F92, 0x0FB7}, 0},
    {"g+h", SymbolKind::Consonant, {0x0F42, 0x0FB7}, {0x0F92, 0x0FB7}, 0},
    {"ng", SymbolKind::Consonant, {0x0F44}, {0x0F94}, kUnderRLS},
    {"c", SymbolKind::Consonant, {0x0F45}, {0x0F95}, kUnderLa},
    {"ch", SymbolKind::Consonant, {0x0F46}, {0x0F96}, 0},
    {"j", SymbolKind::Consonant, {0x0F47}, {0x0F97}, kUnderRa | kUnderLa},
    {"ny", SymbolKind::Consonant, {0x0F49}, {0x0F99}, kUnderRa | kUnderSa},
    {"T", SymbolKind::Consonant, {0x0F4A}, {0x0F9A}, 0},
    {"-t", SymbolKind::Consonant, {0x0F4A}, {0x0F9A}, 0},
    {"Th", SymbolKind::Consonant, {0x0F4B}, {0x0F9B}, 0},
    {"-th", SymbolKind::Consonant, {0x0F4B}, {0x0F9B}, 0},
    {"D", SymbolKind::Consonant, {0x0F4C}, {0x0F9C}, 0},
    {"-d", SymbolKind::Consonant, {0x0F4C}, {0x0F9C}, 0},
    {"Dh", SymbolKind::Consonant, {0x0F4C, 0x0FB7}, {0x0F9C, 0x0FB7}, 0},
    {"D+h", SymbolKind::Consonant, {0x0F4C, 0x0FB7}, {0x0F9C, 0x0FB7}, 0},
    {"-dh", SymbolKind::Consonant, {0x0F4C, 0x0FB7}, {0x0F9C, 0x0FB7}, 0},
    {"-d+h", SymbolKind::Consonant, {0x0F4C, 0x0FB7}, {0x0F9C, 0x0FB7}, 0},
    {"N", SymbolKind::Consonant, {0x0F4E}, {0x0F9E}, 0},
    {"-n", SymbolKind::Consonant, {0x0F4E}, {0x0F9E}, 0},
    {"t", SymbolKind::Consonant, {0x0F4F}, {0x0F9F}, kUnderRLS},
    {"th", SymbolKind::Consonant, {0x0F50}, {0x0FA0}, 0},
    {"d", SymbolKind::Consonant, {0x0F51}, {0x0FA1}, kUnderRLS},
    {"dh", SymbolKind::Consonant, {0x0F51, 0x0FB7}, {0x0FA1, 0x0FB7}, 0},
    {"d+h", SymbolKind::Consonant, {0x0F51, 0x0FB7}, {0x0FA1, 0x0FB7}, 0},
    {"n", SymbolKind::Consonant, {0x0F53}, {0x0FA3}, kUnderRa | kUnderSa},
    {"p", SymbolKind::Consonant, {0x0F54}, {0x0FA4}, kUnderLa | kUnderSa},
    {"ph", SymbolKind::Consonant, {0x0F55}, {0x0FA5}, 0},
    {"b", SymbolKind::Consonant, {0x0F56}, {0x0FA6}, kUnderRLS},
    {"bh", SymbolKind::Consonant, {0x0F56, 0x0FB7}, {0x0FA6, 0x0FB7}, 0},
    {"b+h", SymbolKind::Consonant, {0x0F56, 0x0FB7}, {0x0FA6, 0x0FB7}, 0},
    {"m", SymbolKind::Consonant, {0x0F58}, {0x0FA8}, kUnderRa | kUnderSa},
    {"ts", SymbolKind::Consonant, {0x0F59}, {0x0FA9}, kUnderRa | kUnderSa},
    {"tsh", SymbolKind::Consonant, {0x0F5A}, {0x0FAA}, 0},
    {"dz", SymbolKind::Consonant, {0x0F5B}, {0x0FAB}, kUnderRa},
    {"dzh", SymbolKind::Consonant, {0x0F5B, 0x0FB7}, {0x0FAB, 0x0FB7}, 0},
    {"dz+h", SymbolKind::Consonant, {0x0F5B, 0x0FB7}, {0x0FAB, 0x0FB7}, 0},
    {"w", SymbolKind::Consonant, {0x0F5D}, {0x0FAD}, kSubscript},
    {"zh", SymbolKind::Consonant, {0x0F5E}, {0x0FAE}, 0},
    {"z", SymbolKind::Consonant, {0x0F5F}, {0x0FAF}, 0},
    {"'", SymbolKind::Consonant, {0x0F60}, {0x0FB0}, 0},
    {"y", SymbolKind::Consonant, {0x0F61}, {0x0FB1}, kSubscript},
    {"r", SymbolKind::Consonant, {0x0F62}, {0x0FB2}, kSubscript},
    {"l", SymbolKind::Consonant, {0x0F63}, {0x0FB3}, kSubscript},
    {"sh", SymbolKind::Consonant, {0x0F64}, {0x0FB4}, 0},
    {"Sh", SymbolKind::Consonant, {0x0F65}, {0x0FB5}, 0},
    {"-sh", SymbolKind::Consonant, {0x0F65}, {0x0FB5}, 0},
    {"s", SymbolKind::Consonant, {0x0F66}, {0x0FB6}, 0},
    {"h", SymbolKind::Consonant, {0x0F67}, {0x0FB7}, kUnderLa},
    {"W", SymbolKind::Consonant, {0x0F5D}, {0x0FBA}, 0},
    {"Y", SymbolKind::Consonant, {0x0F61}, {0x0FBB}, 0},
    {"R", SymbolKind::Consonant, {0x0F6A}, {0x0FBC}, 0},
    {"f", SymbolKind::Consonant, {0x0F55, 0x0F39}, {}, 0},  // never subjoined
    {"v", SymbolKind::Consonant, {0x0F56, 0x0F39}, {}, 0},
    {"a", SymbolKind::Vowel, {0x0F68}, {0x0FB8}, 0},
    {"A", SymbolKind::Vowel, {0x0F71}, {}, 0},
    {"i", SymbolKind::Vowel, {0x0F72}, {}, 0},
    {"I", SymbolKind::Vowel, {0x0F71, 0x0F72}, {}, 0},
    {"u", SymbolKind::Vowel, {0x0F74}, {}, 0},
    {"U", SymbolKind::Vowel, {0x0F71, 0x0F74}, {}, 0},
    {"e", SymbolKind::Vowel, {0x0F7A}, {}, 0},
    {"ai", SymbolKind::Vowel, {0x0F7B}, {}, 0},
    {"o", SymbolKind::Vowel, {0x0F7C}, {}, 0},
    {"au", SymbolKind::Vowel, {0x0F7D}, {}, 0},
    {"-i", SymbolKind::Vowel, {0x0F80}, {}, 0},
    {"-I", SymbolKind::Vowel, {0x0F71, 0x0F80}, {}, 0},
    {"M", SymbolKind::Mark, {0x0F7E}, {}, 0x01},
    {"~M`", SymbolKind::Mark, {0x0F82}, {}, 0x01},
    {"~M", SymbolKind::Mark, {0x0F83}, {}, 0x01},
    {"X", SymbolKind::Mark, {0x0F37}, {}, 0x02},
    {"~X", SymbolKind::Mark, {0x0F35}, {}, 0x02},
    {"H", SymbolKind::Mark, {0x0F7F}, {}, 0x04},
    {"?", SymbolKind::Mark, {0x0F84}, {}, 0x08},
    {"^", SymbolKind::Mark, {0x0F39}, {}, 0x10},
    {"&", SymbolKind::Mark, {0x0F85}, {}, 0x20},
    {"0", SymbolKind::Punctuation, {0x0F20}, {}, 0},
    {"1", SymbolKind::Punctuation, {0x0F21}, {}, 0},
    {"2", SymbolKind::Punctuation, {0x0F22}, {}, 0},
    {"3", SymbolKind::Punctuation, {0x0F23}, {}, 0},
    {"4", SymbolKind::Punctuation, {0x0F24}, {}, 0},
    {"5", SymbolKind::Punctuation, {0x0F25}, {}, 0},
    {"6", SymbolKind::Punctuation, {0x0F26}, {}, 0},
    {"7", SymbolKind::Punctuation, {0x0F27}, {}, 0},
    {"8", SymbolKind::Punctuation, {0x0F28}, {}, 0},
    {"9", SymbolKind::Punctuation, {0x0F29}, {}, 0},
    {" ", SymbolKind::Punctuation, {0x0F0B}, {}, 0},  // tsheg
    {"*", SymbolKind::Punctuation, {0x0F0C}, {}, 0},
    {"/", SymbolKind::Punctuation, {0x0F0D}, {}, 0},
    {"//", SymbolKind::Punctuation, {0x0F0E}, {}, 0},
    {";", SymbolKind::Punctuation, {0x0F0F}, {}, 0},
    {"|", SymbolKind::Punctuation, {0x0F11}, {}, 0},
    {"!", SymbolKind::Punctuation, {0x0F08}, {}, 0},
    {":", SymbolKind::Punctuation, {0x0F14}, {}, 0},
    {"_", SymbolKind::Punctuation, {0x0020}, {}, 0},
    {"=", SymbolKind::Punctuation, {0x0F34}, {}, 0},
    {"<", SymbolKind::Punctuation, {0x0F3A}, {}, 0},
    {">", SymbolKind::Punctuation, {0x0F3B}, {}, 0},
    {"(", SymbolKind::Punctuation, {0x0F3C}, {}, 0},
    {")", SymbolKind::Punctuation, {0x0F3D}, {}, 0},
    {"@", SymbolKind::Punctuation, {0x0F04}, {}, 0},
    {"#", SymbolKind::Punctuation, {0x0F05}, {}, 0},
    {"$", SymbolKind::Punctuation, {0x0F06}, {}, 0},
    {"%", SymbolKind::Punctuation, {0x0F07}, {}, 0},
};
constexpr uint32_t kSymbolCount = sizeof kSymbols / sizeof kSymbols[0];
static_assert(kSymbolCount < 240, "token kinds follow the symbols in a byte");

// Token kinds beyond the symbols.
enum : uint8_t {
  kPlus = 240,         // "+": joins the next letter or vowel to the stack
  kDot,                // ".": ends a stack ("g.y")
  kOpenBracket,        // "[": text up to the matching "]" passes as written
  kCloseBracket,       // "]"
  kEscape,             // \uXXXX or \UXXXXXXXX; the character is its value
  kEscapeNoCharacter,  // an escape of a surrogate or beyond U+10FFFF
  kBadEscape,          // \u or \U with something else than hexadecimal digits
  kShortEscape,        // \u or \U too near the end of the text: the letter alone
  kBackslash,          // \ and a character: that character
  kLineBreak,          // U+000A or U+000D
  kCarriageReturnLineFeed,
  kIgnored,  // byte order mark, zero width space
  kInvalid,  // kInvalidInput: bytes that are no UTF-8
  kOther,    // any other character
};

constexpr uint32_t KeyLength(const char* key) {
  uint32_t length = 0;
  while (key[length] != 0) ++length;
  return length;
}

constexpr uint8_t SymbolOf(const char* key) {
  for (uint32_t s = 0; s < kSymbolCount; ++s) {
    uint32_t i = 0;
    while (key[i] != 0 && kSymbols[s].key[i] == key[i]) ++i;
    if (key[i] == 0 && kSymbols[s].key[i] == 0) return static_cast<uint8_t>(s);
  }
  return 0xFF;
}
constexpr uint8_t kSymbolA = SymbolOf("a");
constexpr uint8_t kSymbolLa = SymbolOf("l");
constexpr uint8_t kSymbolCaret = SymbolOf("^");
constexpr uint8_t kSymbolTsheg = SymbolOf(" ");
constexpr uint8_t kSymbolRa = SymbolOf("r");
constexpr uint8_t kSymbolSa = SymbolOf("s");
constexpr char16_t kLetterA = 0x0F68;
constexpr char16_t kSignTsaPhru = 0x0F39;

// Tokens by their first character: the single-character symbol, and the
// longer symbols that start with it, longest first.
constexpr uint32_t kMaxLonger = 10;
struct LongerToken {
  char32_t key[4];
  uint8_t length;
  uint8_t symbol;
};
struct TokenStarts {
  uint8_t single[128];
  LongerToken longer[128][kMaxLonger];
  uint8_t longer_count[128];
};

constexpr TokenStarts MakeTokenStarts() {
  TokenStarts starts{};
  for (uint8_t& s : starts.single) s = kOther;
  for (uint32_t length = 4; length >= 1; --length) {
    for (uint32_t s = 0; s < kSymbolCount; ++s) {
      const auto first = static_cast<unsigned char>(kSymbols[s].key[0]);
      if (KeyLength(kSymbols[s].key) != length) continue;
      if (length == 1) {
        starts.single[first] = static_cast<uint8_t>(s);
        continue;
      }
      LongerToken& longer = starts.longer[first][starts.longer_count[first]++];
      for (uint32_t i = 0; i < length; ++i) {
        longer.key[i] = static_cast<unsigned char>(kSymbols[s].key[i]);
      }
      longer.length = static_cast<uint8_t>(length);
      longer.symbol = static_cast<uint8_t>(s);
    }
  }
  starts.single['+'] = kPlus;
  starts.single['.'] = kDot;
  starts.single['['] = kOpenBracket;
  starts.single[']'] = kCloseBracket;
  starts.single['\n'] = kLineBreak;
  starts.single['\r'] = kLineBreak;
  return starts;
}
constexpr TokenStarts kTokenStarts = MakeTokenStarts();

// What each token kind is, as bits, looked up once per question.
constexpr uint8_t kIsConsonant = 0x01;
constexpr uint8_t kIsVowel = 0x02;
constexpr uint8_t kIsMark = 0x04;
constexpr uint8_t kIsPunctuation = 0x08;
constexpr uint8_t kIsStackPart = 0x10;        // waits until its stack is decided
constexpr uint8_t kIsSubjoinable = 0x20;      // has a subjoined form ("a" too)
constexpr uint8_t kIsSubscriptLetter = 0x40;  // ya, ra, la, wa

struct KindTable {
  uint8_t flags[256];
};

constexpr KindTable MakeKindTable() {
  KindTable table{};
  for (uint32_t s = 0; s < kSymbolCount; ++s) {
    const Symbol& symbol = kSymbols[s];
    uint8_t flags = 0;
    switch (symbol.kind) {
      case SymbolKind::Consonant:
        flags = kIsConsonant | kIsStackPart;
        if ((symbol.rules & kSubscript) != 0) flags |= kIsSubscriptLetter;
        break;
      case SymbolKind::Vowel:
        flags = kIsVowel | kIsStackPart;
        break;
      case SymbolKind::Mark:
        flags = kIsMark | kIsStackPart;
        break;
      case SymbolKind::Punctuation:
        flags = kIsPunctuation;
        break;
    }
    if (symbol.subjoined[0] != 0) flags |= kIsSubjoinable;
    table.flags[s] = flags;
  }
  table.flags[kPlus] = kIsStackPart;
  table.flags[kDot] = kIsStackPart;
  return table;
}
constexpr KindTable kKinds = MakeKindTable();

[[gnu::always_inline]] inline bool Is(uint8_t kind, uint8_t flags) {
  return (kKinds.flags[kind] & flags) != 0;
}
[[gnu::always_inline]] inline bool IsSymbol(uint8_t kind) {
  return kind < kSymbolCount;
}
[[gnu::always_inline]] inline bool IsStackPart(uint8_t kind) {
  return Is(kind, kIsStackPart);
}
[[gnu::always_inline]] inline bool StartsStack(uint8_t kind) {
  return Is(kind, kIsConsonant | kIsVowel);
}

// The ASCII characters that the lenient reading may change.
struct LenientCharacters {
  bool changes[128];
};
constexpr LenientCharacters MakeLenientCharacters() {
  LenientCharacters lenient{};
  const char characters[] = " BCGLPZ";
  for (const char* c = characters; *c != 0; ++c)
    lenient.changes[static_cast<unsigned char>(*c)] = true;
  return lenient;
}
constexpr LenientCharacters kLenient = MakeLenientCharacters();

// JavaScript's \s: what the start of the text drops.
constexpr bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

constexpr bool IsDigit(char32_t c) {
  return c >= '0' && c <= '9';
}

int HexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// One stack of the pending tokens, converted by the rules of the EWTS
// standard as jsewts applies them: an optional superscript, the root letter
// with up to two subscripts (ya, ra, la, wa; "la" not below two letters, so
// that "brla" is b, r+la), "+" joining more letters or vowels, the vowel, the
// marks and an optional closing ".". Several letters without a vowel or "+"
// are no stack: the first letter stands alone and the next stack starts
// after it.
class StackConverter {
 public:
  static constexpr uint32_t kMaxUnits = 3 * EwtsToTibetan::kMaxPendingTokens + 3;

  // Writes to units, which has room for kMaxUnits.
  StackConverter(const EwtsToTibetan::Token* tokens, uint32_t count, char32_t* units)
      : tokens_(tokens), count_(count), units_(units) {}

  // Converts the stack that starts at token start (a letter or a vowel);
  // returns the number of tokens it takes.
  uint32_t Convert(uint32_t start) {
    length_ = 0;
    uint32_t i = start;
    int consonants = 0;
    int carets = 0;
    bool vowel = false;
    bool plus = false;
    uint8_t marks = 0;
    auto skip_carets = [&] {
      while (Kind(i) == kSymbolCaret) {
        ++carets;
        ++i;
      }
    };

    const uint8_t top = Kind(i);
    const uint8_t below = Kind(i + 1);
    if (StandsOver(top, below)) {
      Add(kSymbols[top].text);
      ++consonants;
      ++i;
      skip_carets();
    }
    for (;;) {
      const uint8_t letter = Kind(i);
      if (Is(letter, kIsConsonant) || (length_ > 0 && Is(letter, kIsSubjoinable))) {
        Add(length_ > 0 ? kSymbols[letter].subjoined : kSymbols[letter].text);
        if (letter == kSymbolA) {
          vowel = true;
        } else {
          ++consonants;
        }
        ++i;
        skip_carets();
        for (int subscripts = 0; subscripts < 2; ++subscripts) {
          const uint8_t sub = Kind(i);
          if (!Is(sub, kIsSubscriptLetter)) break;
          if (sub == kSymbolLa && consonants > 1) break;
          Add(kSymbols[sub].subjoined);
          ++consonants;
          ++i;
          skip_carets();
        }
      }
      if (carets > 0) {
        Add(kSignTsaPhru);
        marks |= kSymbols[kSymbolCaret].rules;
        carets = 0;
      }
      const uint8_t sign = Kind(i);
      if (Is(sign, kIsVowel)) {
        if (length_ == 0) Add(kLetterA);
        if (sign != kSymbolA) Add(kSymbols[sign].text);
        vowel = true;
        ++i;
      }
      if (Kind(i) != kPlus) break;
      ++i;
      plus = true;
      const uint8_t joined = Kind(i);
      if (!Is(joined, kIsVowel | kIsSubjoinable)) break;
    }
    for (uint8_t mark = Kind(i); Is(mark, kIsMark); mark = Kind(++i)) {
      if ((marks & kSymbols[mark].rules) == 0) Add(kSymbols[mark].text);
      marks |= kSymbols[mark].rules;
    }
    if (Kind(i) == kDot) ++i;
    if (consonants > 1 && !vowel && !plus) {
      length_ = 0;
      Add(kSymbols[tokens_[start].symbol].text);
      return 1;
    }
    return i - start;
  }

  // Whether the last conversion looked at the end of the tokens: with more
  // tokens to come, it may not be the stack yet.
  bool reached_end() const { return reached_end_; }
  uint32_t length() const { return length_; }

 private:
  [[gnu::always_inline]] uint8_t Kind(uint32_t i) {
    if (i < count_) return tokens_[i].symbol;
    reached_end_ = true;
    return kOther;
  }
  static bool StandsOver(uint8_t top, uint8_t below) {
    if (!Is(below, kIsConsonant)) return false;
    const uint8_t rules = kSymbols[below].rules;
    return (top == kSymbolRa && (rules & kUnderRa) != 0) ||
           (top == kSymbolLa && (rules & kUnderLa) != 0) ||
           (top == kSymbolSa && (rules & kUnderSa) != 0);
  }
  [[gnu::always_inline]] void Add(char16_t unit) { units_[length_++] = unit; }
  [[gnu::always_inline]] void Add(const char16_t* text) {
    for (int k = 0; k < 3 && text[k] != 0; ++k) Add(text[k]);
  }

  const EwtsToTibetan::Token* tokens_;
  uint32_t count_;
  char32_t* units_;
  bool reached_end_ = false;
  uint32_t length_ = 0;
};

}  // namespace

void EwtsToTibetan::Put(const char32_t* text, size_t length) {
  while (length > 0) {
    size_t room = kBufferCharacters - end_;
    if (room > length) room = length;
    for (size_t i = 0; i < room; ++i) characters_[end_ + i] = text[i];
    end_ += static_cast<uint32_t>(room);
    text += room;
    length -= room;
    TakeTokens(false);
    // What is left is less than a token's look-ahead: to the front.
    for (uint32_t i = begin_; i < end_; ++i) characters_[i - begin_] = characters_[i];
    end_ -= begin_;
    begin_ = 0;
  }
}

void EwtsToTibetan::Finish() {
  TakeTokens(true);
  begin_ = end_ = 0;
  ConvertPending(true);
  if (bracket_depth_ > 0) {
    out_.Report(ConvertProblemKind::UnclosedBracket, U'[', bracket_position_);
    bracket_depth_ = 0;
  }
  out_.Flush();
}

// The character at index (of the look-ahead) as the converter reads it: the
// lenient reading outside brackets, the character itself inside.
[[gnu::always_inline]] inline char32_t EwtsToTibetan::Filtered(uint32_t index) const {
  const char32_t c = characters_[begin_ + index];
  if (c < 128 && !kLenient.changes[c]) return c;
  if (bracket_depth_ > 0) return c;
  switch (c) {
    case 0x02BC:  // MODIFIER LETTER APOSTROPHE
    case 0x02B9:  // MODIFIER LETTER PRIME
    case 0x2018:  // LEFT SINGLE QUOTATION MARK
    case 0x2019:  // RIGHT SINGLE QUOTATION MARK
    case 0x02BE:  // MODIFIER LETTER RIGHT HALF RING
      return '\'';
    case 'G':
    case 'C':
    case 'B':
    case 'L':
    case 'P':
    case 'Z':
      return c + ('a' - 'A');
    case ' ': {
      const char32_t before = index > 0 ? characters_[begin_ + index - 1] : last_consumed_;
      if (before == '_' || before == ')' || before == '/') return '_';
      if (begin_ + index + 1 < end_) {
        const char32_t after = characters_[begin_ + index + 1];
        if (after == '(' || IsDigit(after)) return '_';
      }
      return ' ';
    }
    default:
      return c;
  }
}

[[gnu::always_inline]] inline void EwtsToTibetan::Consume(uint32_t count) {
  for (uint32_t i = begin_; i < begin_ + count; ++i) {
    if (characters_[i] == '\n') {
      ++position_.line;
      position_.column = 1;
    } else {
      ++position_.column;
    }
  }
  begin_ += count;
  last_consumed_ = characters_[begin_ - 1];
}

void EwtsToTibetan::TakeTokens(bool at_end) {
  while (at_end ? begin_ < end_ : end_ - begin_ > kTokenLookahead) {
    const uint32_t available = end_ - begin_;
    const char32_t c = Filtered(0);
    if (at_text_start_) {
      if (IsWhiteSpace(c)) {
        Consume(1);
        continue;
      }
      at_text_start_ = false;
    }
    Token token{kOther, c, position_};
    uint32_t length = 1;
    if (c < 128) {
      token.symbol = kTokenStarts.single[c];
      for (uint32_t k = 0; k < kTokenStarts.longer_count[c]; ++k) {
        const LongerToken& longer = kTokenStarts.longer[c][k];
        if (longer.length > available) continue;
        uint32_t at = 1;
        while (at < longer.length && Filtered(at) == longer.key[at]) ++at;
        if (at == longer.length) {
          token.symbol = longer.symbol;
          length = longer.length;
          break;
        }
      }
      if (c == '\r' && available >= 2 && Filtered(1) == '\n') {
        token.symbol = kCarriageReturnLineFeed;
        length = 2;
      } else if (c == '\\' && available == 1) {
        token.symbol = kBadEscape;  // a backslash that ends the text
      } else if (c == '\\') {
        const char32_t next = Filtered(1);
        const uint32_t digits = next == 'u' ? 4 : next == 'U' ? 8 : 0;
        if (digits > 0 && available >= 2 + digits) {
          uint32_t value = 0;
          bool valid = true;
          for (uint32_t k = 0; k < digits; ++k) {
            const int digit = HexValue(Filtered(2 + k));
            valid = valid && digit >= 0;
            value = (value << 4) | static_cast<uint32_t>(digit < 0 ? 0 : digit);
          }
          if (!valid) {
            token.symbol = kBadEscape;
          } else if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            token.symbol = kEscapeNoCharacter;
          } else {
            token.symbol = kEscape;
            token.character = value;
          }
          length = 2 + digits;
        } else {
          token.symbol = digits > 0 ? kShortEscape : kBackslash;
          token.character = next;
          length = 2;
        }
      }
    } else if (c == 0xFEFF || c == 0x200B) {
      token.symbol = kIgnored;
    } else if (c == kInvalidInput) {
      token.symbol = kInvalid;
    }
    Consume(length);
    HandleToken(token);
  }
}

void EwtsToTibetan::HandleToken(const Token& token) {
  if (bracket_depth_ > 0) {
    HandleInBracket(token);
    return;
  }
  if (skip_spaces_) {
    if (token.symbol == kSymbolTsheg) return;
    skip_spaces_ = false;
  }
  if (IsStackPart(token.symbol)) {
    if (pending_count_ == 0 && !StartsStack(token.symbol)) {
      PassThrough(token);
      return;
    }
    pending_[pending_count_++] = token;
    if (pending_count_ == kMaxPendingTokens) ConvertPending(false);
    return;
  }
  ConvertPending(true);
  HandleOutside(token);
}

void EwtsToTibetan::HandleOutside(const Token& token) {
  switch (token.symbol) {
    case kOpenBracket:
      bracket_depth_ = 1;
      bracket_position_ = token.position;
      return;
    case kIgnored:
      return;
    case kInvalid:
      AddInvalid(token);
      return;
    case kLineBreak:
    case kCarriageReturnLineFeed:
      if (token.symbol == kCarriageReturnLineFeed) {
        out_.Add(U'\r');
        out_.Add(U'\n');
      } else {
        out_.Add(token.character);
      }
      skip_spaces_ = true;
      return;
    case kEscape:
    case kEscapeNoCharacter:
    case kBadEscape:
    case kShortEscape:
    case kBackslash:
      AddEscape(token);
      return;
    default:
      break;
  }
  if (Is(token.symbol, kIsPunctuation)) {
    out_.Add(kSymbols[token.symbol].text[0]);
    if (token.symbol == kSymbolTsheg) skip_spaces_ = true;
    return;
  }
  PassThrough(token);
}

void EwtsToTibetan::HandleInBracket(const Token& token) {
  switch (token.symbol) {
    case kOpenBracket:
      ++bracket_depth_;
      out_.Add(U'[');
      return;
    case kCloseBracket:
      if (--bracket_depth_ > 0) out_.Add(U']');
      return;
    case kCarriageReturnLineFeed:
      out_.Add(U'\r');
      out_.Add(U'\n');
      return;
    case kInvalid:
      AddInvalid(token);
      return;
    case kEscape:
    case kEscapeNoCharacter:
    case kBadEscape:
    case kShortEscape:
    case kBackslash:
      AddEscape(token);
      return;
    default:
      if (IsSymbol(token.symbol)) {
        out_.AddAscii(kSymbols[token.symbol].key);
      } else {
        out_.Add(token.character);
      }
      return;
  }
}

void EwtsToTibetan::AddInvalid(const Token& token) {
  out_.Report(ConvertProblemKind::InvalidInput, kReplacementCharacter, token.position);
  out_.Add(kReplacementCharacter);
}

void EwtsToTibetan::AddEscape(const Token& token) {
  switch (token.symbol) {
    case kEscape:
      out_.Add(token.character);
      return;
    case kEscapeNoCharacter:
      out_.Report(ConvertProblemKind::EscapeNoCharacter, U'\\', token.position);
      out_.Add(kReplacementCharacter);
      return;
    case kBadEscape:
      out_.Report(ConvertProblemKind::BadEscape, U'\\', token.position);
      return;
    case kShortEscape:
      out_.Report(ConvertProblemKind::BadEscape, U'\\', token.position);
      out_.Add(token.character);
      return;
    default:  // kBackslash
      out_.Add(token.character);
      return;
  }
}

// A token kept as it is, outside brackets: it means nothing there (tabs and
// the like excepted, which are only white space).
void EwtsToTibetan::PassThrough(const Token& token) {
  if (IsSymbol(token.symbol)) {
    out_.AddAscii(kSymbols[token.symbol].key);
  } else {
    out_.Add(token.character);
  }
  const char32_t c = token.character;
  if (c != '\t' && c != '\v' && c != '\f') {
    out_.Report(ConvertProblemKind::NotEwts, c, token.position);
  }
}

// Converts the pending tokens. Complete: no token that could join them
// follows (or the text ends). Otherwise only the stacks that more tokens
// cannot change, and the rest waits; when not even the first stack is
// decided within all the pending tokens, it is cut there.
void EwtsToTibetan::ConvertPending(bool complete) {
  uint32_t i = 0;
  while (i < pending_count_) {
    if (!StartsStack(pending_[i].symbol)) {
      PassThrough(pending_[i]);
      ++i;
      continue;
    }
    StackConverter stack(pending_, pending_count_, out_.Room(StackConverter::kMaxUnits));
    const uint32_t used = stack.Convert(i);
    if (!complete && stack.reached_end()) {
      if (i > 0) break;
      out_.Report(ConvertProblemKind::StackTooLong, pending_[0].character, pending_[0].position);
    }
    out_.Added(stack.length());
    i += used;
  }
  for (uint32_t k = i; k < pending_count_; ++k) pending_[k - i] = pending_[k];
  pending_count_ -= i;
}

}  // namespace varnex
