#include "engine/ewts.h"

#include <type_traits>

#include "engine/context.h"
#include "engine/keytable.h"
#include "engine/state_copy.h"

namespace varnex {

namespace {

constexpr uint8_t kUnderRLS = kBelowRa | kBelowLa | kBelowSa;
constexpr uint8_t kUnderRS = kBelowRa | kBelowSa;
constexpr uint8_t kUnderRL = kBelowRa | kBelowLa;
constexpr uint8_t kUnderLS = kBelowLa | kBelowSa;

}  // namespace

// One row per EWTS token. Letters that Unicode also has precomposed (GHA,
// DDHA, ...) are written decomposed, as the Unicode standard recommends.
constexpr EwtsTableRow EwtsTable[kEwtsRows] = {
    // Consonants: key, kind, letter, subjoined letter, stacking rules.
    {"k", EwtsKind::Consonant, {0x0F40}, {0x0F90}, kUnderRLS},
    {"kh", EwtsKind::Consonant, {0x0F41}, {0x0F91}, 0},
    {"g", EwtsKind::Consonant, {0x0F42}, {0x0F92}, kUnderRLS},
    {"gh", EwtsKind::Consonant, {0x0F42, 0x0FB7}, {0x0F92, 0x0FB7}, 0},
    {"g+h", EwtsKind::Consonant, {0x0F42, 0x0FB7}, {0x0F92, 0x0FB7}, 0},
    {"ng", EwtsKind::Consonant, {0x0F44}, {0x0F94}, kUnderRLS},
    {"c", EwtsKind::Consonant, {0x0F45}, {0x0F95}, kBelowLa},
    {"ch", EwtsKind::Consonant, {0x0F46}, {0x0F96}, 0},
    {"j", EwtsKind::Consonant, {0x0F47}, {0x0F97}, kUnderRL},
    {"ny", EwtsKind::Consonant, {0x0F49}, {0x0F99}, kUnderRS},
    {"T", EwtsKind::Consonant, {0x0F4A}, {0x0F9A}, 0},
    {"-t", EwtsKind::Consonant, {0x0F4A}, {0x0F9A}, 0},
    {"Th", EwtsKind::Consonant, {0x0F4B}, {0x0F9B}, 0},
    {"-th", EwtsKind::Consonant, {0x0F4B}, {0x0F9B}, 0},
    {"D", EwtsKind::Consonant, {0x0F4C}, {0x0F9C}, 0},
    {"-d", EwtsKind::Consonant, {0x0F4C}, {0x0F9C}, 0},
    {"Dh", EwtsKind::Consonant, {0x0F4C, 0x0FB7}, {0x0F9C, 0x0FB7}, 0},
    {"D+h", EwtsKind::Consonant, {0x0F4C, 0x0FB7}, {0x0F9C, 0x0FB7}, 0},
    {"-dh", EwtsKind::Consonant, {0x0F4C, 0x0FB7}, {0x0F9C, 0x0FB7}, 0},
    {"-d+h", EwtsKind::Consonant, {0x0F4C, 0x0FB7}, {0x0F9C, 0x0FB7}, 0},
    {"N", EwtsKind::Consonant, {0x0F4E}, {0x0F9E}, 0},
    {"-n", EwtsKind::Consonant, {0x0F4E}, {0x0F9E}, 0},
    {"t", EwtsKind::Consonant, {0x0F4F}, {0x0F9F}, kUnderRLS},
    {"th", EwtsKind::Consonant, {0x0F50}, {0x0FA0}, 0},
    {"d", EwtsKind::Consonant, {0x0F51}, {0x0FA1}, kUnderRLS},
    {"dh", EwtsKind::Consonant, {0x0F51, 0x0FB7}, {0x0FA1, 0x0FB7}, 0},
    {"d+h", EwtsKind::Consonant, {0x0F51, 0x0FB7}, {0x0FA1, 0x0FB7}, 0},
    {"n", EwtsKind::Consonant, {0x0F53}, {0x0FA3}, kUnderRS},
    {"p", EwtsKind::Consonant, {0x0F54}, {0x0FA4}, kUnderLS},
    {"ph", EwtsKind::Consonant, {0x0F55}, {0x0FA5}, 0},
    {"b", EwtsKind::Consonant, {0x0F56}, {0x0FA6}, kUnderRLS},
    {"bh", EwtsKind::Consonant, {0x0F56, 0x0FB7}, {0x0FA6, 0x0FB7}, 0},
    {"b+h", EwtsKind::Consonant, {0x0F56, 0x0FB7}, {0x0FA6, 0x0FB7}, 0},
    {"m", EwtsKind::Consonant, {0x0F58}, {0x0FA8}, kUnderRS},
    {"ts", EwtsKind::Consonant, {0x0F59}, {0x0FA9}, kUnderRS},
    {"tsh", EwtsKind::Consonant, {0x0F5A}, {0x0FAA}, 0},
    {"dz", EwtsKind::Consonant, {0x0F5B}, {0x0FAB}, kBelowRa},
    {"dzh", EwtsKind::Consonant, {0x0F5B, 0x0FB7}, {0x0FAB, 0x0FB7}, 0},
    {"dz+h", EwtsKind::Consonant, {0x0F5B, 0x0FB7}, {0x0FAB, 0x0FB7}, 0},
    {"w", EwtsKind::Consonant, {0x0F5D}, {0x0FAD}, kSubscript},
    {"zh", EwtsKind::Consonant, {0x0F5E}, {0x0FAE}, 0},
    {"z", EwtsKind::Consonant, {0x0F5F}, {0x0FAF}, 0},
    {"'", EwtsKind::Consonant, {0x0F60}, {0x0FB0}, 0},
    {"y", EwtsKind::Consonant, {0x0F61}, {0x0FB1}, kSubscript},
    {"r", EwtsKind::Consonant, {0x0F62}, {0x0FB2}, kSuperscriptRa | kSubscript},
    {"l", EwtsKind::Consonant, {0x0F63}, {0x0FB3}, kSuperscriptLa | kSubscript},
    {"sh", EwtsKind::Consonant, {0x0F64}, {0x0FB4}, 0},
    {"Sh", EwtsKind::Consonant, {0x0F65}, {0x0FB5}, 0},
    {"-sh", EwtsKind::Consonant, {0x0F65}, {0x0FB5}, 0},
    {"s", EwtsKind::Consonant, {0x0F66}, {0x0FB6}, kSuperscriptSa},
    {"h", EwtsKind::Consonant, {0x0F67}, {0x0FB7}, kBelowLa},
    {"W", EwtsKind::Consonant, {0x0F5D}, {0x0FBA}, 0},
    {"Y", EwtsKind::Consonant, {0x0F61}, {0x0FBB}, 0},
    {"R", EwtsKind::Consonant, {0x0F6A}, {0x0FBC}, 0},
    {"f", EwtsKind::Consonant, {0x0F55, 0x0F39}, {}, 0},  // no subjoined form
    {"v", EwtsKind::Consonant, {0x0F56, 0x0F39}, {}, 0},
    {"kSh", EwtsKind::Consonant, {0x0F40, 0x0FB5}, {0x0F90, 0x0FB5}, 0},
    // Vowels: key, kind, vowel sign ("a" has none), subjoined LETTER A for "+a".
    {"a", EwtsKind::Vowel, {}, {0x0FB8}, 0},
    {"A", EwtsKind::Vowel, {0x0F71}, {}, 0},
    {"i", EwtsKind::Vowel, {0x0F72}, {}, 0},
    {"I", EwtsKind::Vowel, {0x0F71, 0x0F72}, {}, 0},
    {"u", EwtsKind::Vowel, {0x0F74}, {}, 0},
    {"U", EwtsKind::Vowel, {0x0F71, 0x0F74}, {}, 0},
    {"e", EwtsKind::Vowel, {0x0F7A}, {}, 0},
    {"ai", EwtsKind::Vowel, {0x0F7B}, {}, 0},
    {"o", EwtsKind::Vowel, {0x0F7C}, {}, 0},
    {"au", EwtsKind::Vowel, {0x0F7D}, {}, 0},
    {"-i", EwtsKind::Vowel, {0x0F80}, {}, 0},
    {"-I", EwtsKind::Vowel, {0x0F71, 0x0F80}, {}, 0},
    // Marks after a stack: key, kind, sign, -, class.
    {"M", EwtsKind::Mark, {0x0F7E}, {}, kMarkAnusvara},
    {"~M`", EwtsKind::Mark, {0x0F82}, {}, kMarkAnusvara},
    {"~M", EwtsKind::Mark, {0x0F83}, {}, kMarkAnusvara},
    {"X", EwtsKind::Mark, {0x0F37}, {}, kMarkNgas},
    {"~X", EwtsKind::Mark, {0x0F35}, {}, kMarkNgas},
    {"H", EwtsKind::Mark, {0x0F7F}, {}, kMarkVisarga},
    {"?", EwtsKind::Mark, {0x0F84}, {}, kMarkHalanta},
    {"^", EwtsKind::Mark, {0x0F39}, {}, kMarkCaret},
    {"&", EwtsKind::Mark, {0x0F85}, {}, kMarkPaluta},
    // Punctuation and digits.
    {" ", EwtsKind::Punctuation, {0x0F0B}, {}, 0},  // tsheg; after a shad a space
    {"*", EwtsKind::Punctuation, {0x0F0C}, {}, 0},  // non-breaking tsheg
    {"/", EwtsKind::Punctuation, {0x0F0D}, {}, 0},
    {"//", EwtsKind::Punctuation, {0x0F0E}, {}, 0},
    {";", EwtsKind::Punctuation, {0x0F0F}, {}, 0},
    {"|", EwtsKind::Punctuation, {0x0F11}, {}, 0},
    {"!", EwtsKind::Punctuation, {0x0F08}, {}, 0},
    {":", EwtsKind::Punctuation, {0x0F14}, {}, 0},
    {"_", EwtsKind::Punctuation, {0x0020}, {}, 0},
    {"=", EwtsKind::Punctuation, {0x0F34}, {}, 0},
    {"<", EwtsKind::Punctuation, {0x0F3A}, {}, 0},
    {">", EwtsKind::Punctuation, {0x0F3B}, {}, 0},
    {"(", EwtsKind::Punctuation, {0x0F3C}, {}, 0},
    {")", EwtsKind::Punctuation, {0x0F3D}, {}, 0},
    {"@", EwtsKind::Punctuation, {0x0F04}, {}, 0},
    {"#", EwtsKind::Punctuation, {0x0F05}, {}, 0},
    {"$", EwtsKind::Punctuation, {0x0F06}, {}, 0},
    {"%", EwtsKind::Punctuation, {0x0F07}, {}, 0},
    {"0", EwtsKind::Punctuation, {0x0F20}, {}, 0},
    {"1", EwtsKind::Punctuation, {0x0F21}, {}, 0},
    {"2", EwtsKind::Punctuation, {0x0F22}, {}, 0},
    {"3", EwtsKind::Punctuation, {0x0F23}, {}, 0},
    {"4", EwtsKind::Punctuation, {0x0F24}, {}, 0},
    {"5", EwtsKind::Punctuation, {0x0F25}, {}, 0},
    {"6", EwtsKind::Punctuation, {0x0F26}, {}, 0},
    {"7", EwtsKind::Punctuation, {0x0F27}, {}, 0},
    {"8", EwtsKind::Punctuation, {0x0F28}, {}, 0},
    {"9", EwtsKind::Punctuation, {0x0F29}, {}, 0},
};

namespace {

constexpr uint16_t kLetterA = 0x0F68;
constexpr uint16_t kSignTsaPhru = 0x0F39;  // what a caret "^" adds to its stack
constexpr uint8_t kNoRow = 0xFF;
constexpr uint8_t kEndRow = 0xFE;  // the token after the last one
constexpr uint32_t kMaxTokenBytes = 4;

constexpr uint32_t KeyLength(const char* key) {
  uint32_t length = 0;
  while (key[length] != 0) ++length;
  return length;
}

constexpr uint32_t kMaxFollowers = 24;

// The rows by their key's first character, longest keys first, so that a
// lookup compares only the few keys that can match.
struct TokenIndex {
  uint8_t first[129] = {};  // rows of character c: order[first[c] .. first[c + 1])
  uint8_t order[kEwtsRows] = {};
  uint8_t longest[128] = {};  // the longest key that starts with c (0: none)
  uint8_t single[128] = {};   // the row whose key is c alone (kNoRow: none)
  // The pairs of characters that stand next to each other in some key: a new
  // key c can extend a token only right after a character of c's set.
  uint8_t follower[128] = {};  // c's set in preceding, plus one (0: c follows in no key)
  uint64_t preceding[kMaxFollowers][2] = {};  // a bit for each character that c follows
  uint32_t followers = 0;

  // Keys are ASCII (KeyToAscii): the masks only keep the indexes in bounds.
  constexpr bool MayFollow(unsigned char before, unsigned char c) const {
    const uint8_t set = follower[c & 127];
    if (set == 0) return false;
    before &= 127;
    return ((preceding[set - 1][before / 64] >> (before % 64)) & 1) != 0;
  }
};

constexpr TokenIndex MakeTokenIndex() {
  TokenIndex index;
  for (uint8_t& row : index.single) row = kNoRow;
  uint32_t next = 0;
  for (uint32_t c = 0; c < 128; ++c) {
    index.first[c] = static_cast<uint8_t>(next);
    for (uint32_t length = kMaxTokenBytes; length >= 1; --length) {
      for (int row = 0; row < kEwtsRows; ++row) {
        const char* key = EwtsTable[row].key;
        if (static_cast<uint32_t>(key[0]) == c && KeyLength(key) == length) {
          index.order[next++] = static_cast<uint8_t>(row);
          if (index.longest[c] < length) index.longest[c] = static_cast<uint8_t>(length);
          if (length == 1) index.single[c] = static_cast<uint8_t>(row);
          for (uint32_t i = 1; i < length; ++i) {
            const auto later = static_cast<unsigned char>(key[i]);
            const auto before = static_cast<unsigned char>(key[i - 1]);
            if (index.follower[later] == 0 && index.followers < kMaxFollowers) {
              index.follower[later] = static_cast<uint8_t>(++index.followers);
            }
            index.preceding[index.follower[later] - 1][before / 64] |= uint64_t{1} << (before % 64);
          }
        }
      }
    }
  }
  index.first[128] = static_cast<uint8_t>(next);
  return index;
}

constexpr TokenIndex kTokenIndex = MakeTokenIndex();
static_assert(kTokenIndex.first[128] == kEwtsRows, "every key starts with an ASCII character");
static_assert(kTokenIndex.followers < kMaxFollowers,
              "room for every character after a key's first");

// Keys are ASCII (KeyToAscii): the mask only keeps the index in bounds.
constexpr uint8_t SingleKeyRow(unsigned char key) {
  return kTokenIndex.single[key & 127];
}

constexpr int RowOf(const char* key) {
  for (int row = 0; row < kEwtsRows; ++row) {
    uint32_t i = 0;
    while (key[i] != 0 && EwtsTable[row].key[i] == key[i]) ++i;
    if (key[i] == 0 && EwtsTable[row].key[i] == 0) return row;
  }
  return -1;
}
constexpr uint8_t kRowLa = static_cast<uint8_t>(RowOf("l"));
constexpr uint8_t kRowA = static_cast<uint8_t>(RowOf("a"));
constexpr uint8_t kRowCaret = static_cast<uint8_t>(RowOf("^"));
constexpr uint8_t kRowShad = static_cast<uint8_t>(RowOf("/"));
constexpr uint8_t kRowDoubleShad = static_cast<uint8_t>(RowOf("//"));
constexpr uint8_t kRowTsheg = static_cast<uint8_t>(RowOf(" "));
constexpr uint16_t kSpace = 0x0020;

constexpr bool IsShad(uint8_t row) {
  return row == kRowShad || row == kRowDoubleShad;
}

// One token of the typed keys: a row of EwtsTable, or a character that is no
// token (row kNoRow), kept as it is. Token lists end with a kEndRow token, so
// that looking one token ahead needs no bounds check.
struct Token {
  uint8_t row;
  char character;
};

// One piece of the conversion: a stack, or a token outside any stack. Its
// text depends on the tokens from first_token to last_examined only.
struct Segment {
  uint16_t first_token;
  uint16_t end_token;      // one past its last token
  uint16_t last_examined;  // the last token looked at (the token count: looked past the end)
  uint16_t first_unit;     // where its text starts in the conversion
  bool punctuation;
  // A stack whose last step took its vowel: a later letter, vowel or
  // punctuation starts a new piece; only "+", a mark or "." can change it.
  bool vowel_last;
};

// Text under construction, cut silently at its capacity. The small helpers
// here and in StackConverter are forced inline: -Os, with which the library
// is built, would otherwise call them for every unit and token.
struct Rendering {
  uint16_t* units;
  uint32_t length;
  uint32_t capacity;

  [[gnu::always_inline]] constexpr void Add(uint16_t unit) {
    if (length < capacity) units[length++] = unit;
  }
  [[gnu::always_inline]] constexpr void Add(const uint16_t* text) {
    for (int i = 0; i < kEwtsTextUnits && text[i] != 0; ++i) Add(text[i]);
  }
};

// Tokenizes keys (keys_length characters, the first at key offset start);
// returns the number of tokens written to tokens and token_starts, and ends
// tokens with the kEndRow token.
uint32_t Tokenize(const char* keys, uint32_t keys_length, uint32_t start, Token* tokens,
                  uint8_t* token_starts) {
  uint32_t count = 0;
  for (uint32_t at = 0; at < keys_length;) {
    uint32_t length = 1;
    const int row = LookupEwtsToken(keys + at, keys_length - at, &length);
    tokens[count] = {row < 0 ? kNoRow : static_cast<uint8_t>(row), keys[at]};
    token_starts[count++] = static_cast<uint8_t>(start + at);
    at += length;
  }
  tokens[count] = {kEndRow, 0};
  return count;
}

constexpr bool SuperscriptAllows(uint8_t top_rules, uint8_t below_rules) {
  return ((top_rules >> 4) & below_rules & kUnderRLS) != 0;
}

class StackConverter {
 public:
  constexpr StackConverter(const Token* tokens, uint32_t count, Rendering& out)
      : tokens_(tokens), count_(count), out_(out) {}

  // The row of token i, or null for the end and for characters that are no token.
  [[gnu::always_inline]] constexpr const EwtsTableRow* Row(uint32_t i) const {
    const uint8_t row = tokens_[i].row;
    return row < kEwtsRows ? &EwtsTable[row] : nullptr;
  }
  constexpr bool Is(uint32_t i, char character) const {
    return tokens_[i].row == kNoRow && tokens_[i].character == character;
  }
  constexpr bool IsRow(uint32_t i, uint8_t row) const { return tokens_[i].row == row; }
  constexpr uint32_t last_examined() const { return last_examined_; }
  constexpr bool vowel_last() const { return vowel_last_; }

  // Converts the stack that starts at token i (a consonant or a vowel):
  // superscript, root, up to two subscripts, "+" joins, vowel, marks and a
  // closing ".". Without a vowel a run of several letters is no stack yet:
  // the first letter stands alone and the next stack starts after it.
  // Returns the index of the first token after the stack.
  constexpr uint32_t Convert(uint32_t i) {
    Stack stack{i, out_.length};
    i = AddSuperscript(i, stack);
    for (;;) {
      i = AddLetterAndSubscripts(i, stack);
      AddTsaPhru(stack);
      i = AddVowel(i, stack);
      if (!Is(i, '+')) break;
      ++i;
      stack.plus = true;
      vowel_last_ = false;  // what follows "+" joins the stack
      if (!CanJoin(Row(i))) break;
    }
    i = AddMarks(i, stack);
    // The scan went no further than here: the stack depends on no later token.
    last_examined_ = i < count_ ? i : count_;
    if (Is(i, '.')) ++i;
    if (stack.consonants > 1 && !stack.vowel && !stack.plus) return FirstLetterAlone(stack);
    return i;
  }

 private:
  // What Convert has gathered of the stack so far.
  struct Stack {
    uint32_t start;        // its first token
    uint32_t start_units;  // where its text starts in out_
    int consonants = 0;
    int carets = 0;  // "^" since the last tsa-phru
    bool vowel = false;
    bool plus = false;
    uint8_t marks = 0;  // the classes of the marks it has
  };

  [[gnu::always_inline]] constexpr uint32_t SkipCarets(uint32_t i, Stack& stack) const {
    while (IsRow(i, kRowCaret)) {
      ++stack.carets;
      ++i;
    }
    return i;
  }

  // A consonant at i that stands over the consonant after it.
  [[gnu::always_inline]] constexpr uint32_t AddSuperscript(uint32_t i, Stack& stack) {
    const EwtsTableRow* top = Row(i);
    const EwtsTableRow* below = Row(i + 1);
    if (top == nullptr || below == nullptr || top->kind != EwtsKind::Consonant ||
        below->kind != EwtsKind::Consonant || !SuperscriptAllows(top->rules, below->rules)) {
      return i;
    }
    out_.Add(top->text);
    ++stack.consonants;
    return SkipCarets(i + 1, stack);
  }

  // The root letter at i (or "a" under a letter, as after "+"), subjoined
  // when the stack has text already, and up to two subscripts under it.
  [[gnu::always_inline]] constexpr uint32_t AddLetterAndSubscripts(uint32_t i, Stack& stack) {
    const EwtsTableRow* letter = Row(i);
    const bool stacked = out_.length > stack.start_units;
    if (letter == nullptr ||
        (letter->kind != EwtsKind::Consonant && !(stacked && tokens_[i].row == kRowA))) {
      return i;
    }
    out_.Add(stacked ? letter->subjoined : letter->text);
    if (tokens_[i].row == kRowA) {
      stack.vowel = true;
    } else {
      ++stack.consonants;
    }
    i = SkipCarets(i + 1, stack);
    for (int subscripts = 0; subscripts < 2; ++subscripts) {
      const EwtsTableRow* sub = Row(i);
      if (sub == nullptr || (sub->rules & kSubscript) == 0) break;
      if (tokens_[i].row == kRowLa && stack.consonants > 1) break;  // "brla" is b, r+la
      out_.Add(sub->subjoined);
      ++stack.consonants;
      i = SkipCarets(i + 1, stack);
    }
    return i;
  }

  // The carets after the letters give the stack one tsa-phru.
  [[gnu::always_inline]] constexpr void AddTsaPhru(Stack& stack) {
    if (stack.carets == 0) return;
    out_.Add(kSignTsaPhru);
    stack.marks |= kMarkCaret;
    stack.carets = 0;
  }

  // A vowel at i: its sign, on LETTER A when the stack has no letter.
  [[gnu::always_inline]] constexpr uint32_t AddVowel(uint32_t i, Stack& stack) {
    const EwtsTableRow* sign = Row(i);
    vowel_last_ = sign != nullptr && sign->kind == EwtsKind::Vowel;
    if (!vowel_last_) return i;
    if (out_.length == stack.start_units) out_.Add(kLetterA);
    out_.Add(sign->text);
    stack.vowel = true;
    return i + 1;
  }

  // Whether the token after a "+" joins the stack: a vowel, or a letter that
  // has a subjoined form.
  [[gnu::always_inline]] static constexpr bool CanJoin(const EwtsTableRow* joined) {
    return joined != nullptr && (joined->kind == EwtsKind::Vowel || joined->subjoined[0] != 0);
  }

  // The marks from i on: one of each class.
  [[gnu::always_inline]] constexpr uint32_t AddMarks(uint32_t i, Stack& stack) {
    for (const EwtsTableRow* mark = Row(i); mark != nullptr && mark->kind == EwtsKind::Mark;
         mark = Row(++i)) {
      if ((stack.marks & mark->rules) == 0) out_.Add(mark->text);
      stack.marks |= mark->rules;
    }
    return i;
  }

  // Letters without a vowel are no stack yet: the first stands alone.
  [[gnu::always_inline]] constexpr uint32_t FirstLetterAlone(const Stack& stack) {
    out_.length = stack.start_units;
    out_.Add(EwtsTable[tokens_[stack.start].row].text);
    return stack.start + 1;
  }

  const Token* tokens_;
  uint32_t count_;
  Rendering& out_;
  uint32_t last_examined_ = 0;
  bool vowel_last_ = false;
};

// A space typed right after a shad: the space between phrases, not a tsheg.
[[gnu::always_inline]] constexpr bool IsSpaceAfterShad(const Token* tokens, uint32_t i) {
  return tokens[i].row == kRowTsheg && i > 0 && IsShad(tokens[i - 1].row);
}

// Converts tokens from index first on into out, whose units are counted from
// first_unit on, and records each piece in segments; returns their number.
// Also run at compile time, for the short conversions below.
constexpr uint32_t ConvertTokens(const Token* tokens, uint32_t count, uint32_t first,
                                 uint32_t first_unit, Rendering& out, Segment* segments) {
  StackConverter stacks(tokens, count, out);
  uint32_t pieces = 0;
  for (uint32_t i = first; i < count;) {
    Segment& segment = segments[pieces++];
    segment.first_token = static_cast<uint16_t>(i);
    segment.first_unit = static_cast<uint16_t>(first_unit + out.length);
    segment.punctuation = false;
    segment.vowel_last = false;
    const EwtsTableRow* row = stacks.Row(i);
    if (row != nullptr && (row->kind == EwtsKind::Consonant || row->kind == EwtsKind::Vowel)) {
      const uint32_t end = stacks.Convert(i);
      segment.end_token = static_cast<uint16_t>(end);
      segment.last_examined = static_cast<uint16_t>(stacks.last_examined());
      segment.vowel_last = stacks.vowel_last();
      i = end;
      continue;
    }
    if (row != nullptr && row->kind == EwtsKind::Punctuation) {
      if (IsSpaceAfterShad(tokens, i)) {
        out.Add(kSpace);
      } else {
        out.Add(row->text);
      }
      segment.punctuation = true;
    } else if (row != nullptr) {  // a mark with no stack before it
      for (const char* c = row->key; *c != 0; ++c) out.Add(static_cast<uint16_t>(*c));
    } else {
      out.Add(static_cast<uint16_t>(static_cast<unsigned char>(tokens[i].character)));
    }
    segment.end_token = static_cast<uint16_t>(i + 1);
    segment.last_examined = static_cast<uint16_t>(i);
    ++i;
  }
  return pieces;
}

// Short conversions. Nearly every key converts again only the last one to
// three tokens: the key's own token, or the last piece with it. For the usual
// short ranges the composer writes the pieces directly; each way of writing
// them is built or checked here, at compile time, by ConvertTokens itself, for
// every row or combination of rows that it is used for.

// What the conversion makes of the last token when it is converted as a
// piece of its own, as the usual key is: built here once, at compile time,
// by ConvertTokens itself, for every row, for a space after a shad (the one
// such piece that depends on an earlier token) and for a character that is
// no token (whose piece is the character itself, put in when it is used).
struct LonePiece {
  uint16_t units[kEwtsTextUnits];
  uint8_t length;
  bool looks_past_end;  // the piece's last_examined: the end of the keys, or the token itself
  bool punctuation;
  bool vowel_last;
};

struct LonePieceTable {
  LonePiece rows[kEwtsRows];
  LonePiece space_after_shad;
  LonePiece character;
  bool each_one_piece_of_at_most_3_units = true;
};

// Converts the last of tokens (index last) alone into piece; false when it
// does not give one piece of at most kEwtsTextUnits units.
constexpr bool ConvertLastAlone(const Token* tokens, uint32_t last, LonePiece& piece) {
  uint16_t units[kEwtsTextUnits + 1] = {};  // one more, to see a longer conversion
  Rendering out{units, 0, kEwtsTextUnits + 1};
  Segment pieces[2] = {};
  const uint32_t count = ConvertTokens(tokens, last + 1, last, 0, out, pieces);
  const Segment& converted = pieces[0];
  if (count != 1 || converted.end_token != last + 1 || converted.first_unit != 0 ||
      converted.last_examined < last || converted.last_examined > last + 1 ||
      out.length > kEwtsTextUnits) {
    return false;
  }
  for (uint32_t i = 0; i < out.length; ++i) piece.units[i] = units[i];
  piece.length = static_cast<uint8_t>(out.length);
  piece.looks_past_end = converted.last_examined == last + 1;
  piece.punctuation = converted.punctuation;
  piece.vowel_last = converted.vowel_last;
  return true;
}

constexpr LonePieceTable MakeLonePieceTable() {
  LonePieceTable table{};
  bool valid = true;
  for (uint32_t row = 0; row < kEwtsRows; ++row) {
    const Token tokens[2] = {{static_cast<uint8_t>(row), EwtsTable[row].key[0]}, {kEndRow, 0}};
    valid = valid && ConvertLastAlone(tokens, 0, table.rows[row]);
  }
  const Token space_after_shad[3] = {{kRowShad, '/'}, {kRowTsheg, ' '}, {kEndRow, 0}};
  valid = valid && ConvertLastAlone(space_after_shad, 1, table.space_after_shad);
  // Every character without a row, '+' and '.' too, is a piece of itself.
  bool first_character = true;
  for (uint32_t c = 1; c < 128; ++c) {
    if (kTokenIndex.single[c] != kNoRow) continue;
    const Token tokens[2] = {{kNoRow, static_cast<char>(c)}, {kEndRow, 0}};
    LonePiece piece{};
    valid = valid && ConvertLastAlone(tokens, 0, piece) && piece.length == 1 && piece.units[0] == c;
    if (first_character) table.character = piece;
    valid = valid && piece.looks_past_end == table.character.looks_past_end &&
            piece.punctuation == table.character.punctuation &&
            piece.vowel_last == table.character.vowel_last;
    first_character = false;
  }
  table.each_one_piece_of_at_most_3_units = valid;
  return table;
}

constexpr LonePieceTable kLonePieces = MakeLonePieceTable();
static_assert(kLonePieces.each_one_piece_of_at_most_3_units);

// The usual second key of a syllable: a vowel after a consonant that is
// converted again with it ("p" "o"). ConvertTokens makes one piece of the
// two whose text is the consonant's followed by the vowel's; checked here for
// every consonant and vowel, so that the composer can write it directly.
constexpr uint32_t kMaxConsonantVowelUnits = 2 * kEwtsTextUnits;

constexpr bool IsConsonantThenVowel(const Token* tokens) {
  return tokens[0].row < kEwtsRows && EwtsTable[tokens[0].row].kind == EwtsKind::Consonant &&
         tokens[1].row < kEwtsRows && EwtsTable[tokens[1].row].kind == EwtsKind::Vowel;
}

[[gnu::always_inline]] constexpr uint32_t AppendText(const uint16_t* text, uint16_t* units,
                                                     uint32_t length) {
  for (uint32_t i = 0; i < kEwtsTextUnits && text[i] != 0; ++i) units[length++] = text[i];
  return length;
}

// Each row's text and subjoined text as the conversion copies them: all
// kEwtsTextUnits units at once, unused ones too (a constant size: one or two
// moves, no loop), with the length from here.
struct RowText {
  uint16_t units[kEwtsTextUnits];
  uint8_t length;
};
struct RowTexts {
  RowText text[kEwtsRows];
  RowText subjoined[kEwtsRows];
};

constexpr RowText RowTextOf(const uint16_t* text) {
  RowText row{};
  for (uint32_t i = 0; i < kEwtsTextUnits; ++i) row.units[i] = text[i];
  row.length = static_cast<uint8_t>(AppendText(text, row.units, 0));
  return row;
}

constexpr RowTexts MakeRowTexts() {
  RowTexts texts{};
  for (uint32_t row = 0; row < kEwtsRows; ++row) {
    texts.text[row] = RowTextOf(EwtsTable[row].text);
    texts.subjoined[row] = RowTextOf(EwtsTable[row].subjoined);
  }
  return texts;
}
constexpr RowTexts kRowTexts = MakeRowTexts();

// AppendText into units that have room for kEwtsTextUnits units at length:
// what lies past the new length there is not part of the text.
[[gnu::always_inline]] constexpr uint32_t AppendRowText(const RowText& text, uint16_t* units,
                                                        uint32_t length) {
  if (std::is_constant_evaluated()) {
    for (uint32_t i = 0; i < kEwtsTextUnits; ++i) units[length + i] = text.units[i];
  } else {
    __builtin_memcpy(units + length, text.units, sizeof text.units);
  }
  return length + text.length;
}

constexpr bool ConsonantThenVowelIsTheirTexts() {
  for (uint32_t consonant = 0; consonant < kEwtsRows; ++consonant) {
    for (uint32_t vowel = 0; vowel < kEwtsRows; ++vowel) {
      const Token tokens[3] = {{static_cast<uint8_t>(consonant), EwtsTable[consonant].key[0]},
                               {static_cast<uint8_t>(vowel), EwtsTable[vowel].key[0]},
                               {kEndRow, 0}};
      if (!IsConsonantThenVowel(tokens)) continue;
      uint16_t units[kMaxConsonantVowelUnits + 1] = {};  // one more, to see a longer conversion
      Rendering out{units, 0, kMaxConsonantVowelUnits + 1};
      Segment pieces[3] = {};
      if (ConvertTokens(tokens, 2, 0, 0, out, pieces) != 1) return false;
      const Segment& piece = pieces[0];
      if (piece.end_token != 2 || piece.last_examined != 2 || piece.first_unit != 0 ||
          piece.punctuation || !piece.vowel_last) {
        return false;
      }
      uint16_t expected[kMaxConsonantVowelUnits + 1] = {};
      const uint32_t length = AppendText(EwtsTable[vowel].text, expected,
                                         AppendText(EwtsTable[consonant].text, expected, 0));
      if (out.length != length) return false;
      for (uint32_t i = 0; i < length; ++i) {
        if (units[i] != expected[i]) return false;
      }
    }
  }
  return true;
}
static_assert(ConsonantThenVowelIsTheirTexts());

// Two consonants converted again together ("m" "s", "k" "y"): without a
// vowel they are no stack yet, so ConvertTokens gives each its own piece with
// its own text. The first piece looked past the second consonant when that
// one stacked onto it, under it as a subscript or under it as a superscript;
// checked here for every pair.
constexpr bool IsConsonantPair(const Token* tokens) {
  return tokens[0].row < kEwtsRows && EwtsTable[tokens[0].row].kind == EwtsKind::Consonant &&
         tokens[1].row < kEwtsRows && EwtsTable[tokens[1].row].kind == EwtsKind::Consonant;
}

constexpr bool StacksOnto(uint8_t below, uint8_t top) {
  return (EwtsTable[below].rules & kSubscript) != 0 ||
         SuperscriptAllows(EwtsTable[top].rules, EwtsTable[below].rules);
}

constexpr bool ConsonantPairIsTwoPieces() {
  for (uint32_t top = 0; top < kEwtsRows; ++top) {
    for (uint32_t below = 0; below < kEwtsRows; ++below) {
      const Token tokens[3] = {{static_cast<uint8_t>(top), EwtsTable[top].key[0]},
                               {static_cast<uint8_t>(below), EwtsTable[below].key[0]},
                               {kEndRow, 0}};
      if (!IsConsonantPair(tokens)) continue;
      uint16_t units[kMaxConsonantVowelUnits + 1] = {};  // one more, to see a longer conversion
      Rendering out{units, 0, kMaxConsonantVowelUnits + 1};
      Segment pieces[3] = {};
      if (ConvertTokens(tokens, 2, 0, 0, out, pieces) != 2) return false;
      uint16_t expected[kMaxConsonantVowelUnits + 1] = {};
      const uint32_t top_units = AppendText(EwtsTable[top].text, expected, 0);
      const uint32_t length = AppendText(EwtsTable[below].text, expected, top_units);
      const uint32_t first_looked_at =
          StacksOnto(static_cast<uint8_t>(below), static_cast<uint8_t>(top)) ? 2 : 1;
      if (pieces[0].end_token != 1 || pieces[0].last_examined != first_looked_at ||
          pieces[0].first_unit != 0 || pieces[0].punctuation || pieces[0].vowel_last ||
          pieces[1].first_token != 1 || pieces[1].end_token != 2 || pieces[1].last_examined != 2 ||
          pieces[1].first_unit != top_units || pieces[1].punctuation || pieces[1].vowel_last ||
          out.length != length) {
        return false;
      }
      for (uint32_t i = 0; i < length; ++i) {
        if (units[i] != expected[i]) return false;
      }
    }
  }
  return true;
}
static_assert(ConsonantPairIsTwoPieces());

// Two consonants and a vowel converted again together, the second consonant
// stacked onto the first ("k" "y" "i", "r" "n" "a"): one stack whose text is
// the first's, the second's subjoined form and the vowel's; checked here for
// every such triple.
constexpr uint32_t kMaxStackOfTwoUnits = 3 * kEwtsTextUnits;

constexpr bool IsStackOfTwoThenVowel(const Token* tokens) {
  return IsConsonantPair(tokens) && StacksOnto(tokens[1].row, tokens[0].row) &&
         tokens[2].row < kEwtsRows && EwtsTable[tokens[2].row].kind == EwtsKind::Vowel;
}

constexpr uint32_t AppendStackOfTwoThenVowel(const Token* tokens, uint16_t* units,
                                             uint32_t length) {
  length = AppendRowText(kRowTexts.text[tokens[0].row], units, length);
  length = AppendRowText(kRowTexts.subjoined[tokens[1].row], units, length);
  return AppendRowText(kRowTexts.text[tokens[2].row], units, length);
}

constexpr bool StackOfTwoThenVowelIsTheirTexts() {
  // Only the triples that are used: the compilers limit the work of one
  // constant evaluation.
  for (uint32_t top = 0; top < kEwtsRows; ++top) {
    if (EwtsTable[top].kind != EwtsKind::Consonant) continue;
    for (uint32_t below = 0; below < kEwtsRows; ++below) {
      if (EwtsTable[below].kind != EwtsKind::Consonant ||
          !StacksOnto(static_cast<uint8_t>(below), static_cast<uint8_t>(top))) {
        continue;
      }
      for (uint32_t vowel = 0; vowel < kEwtsRows; ++vowel) {
        const Token tokens[4] = {{static_cast<uint8_t>(top), EwtsTable[top].key[0]},
                                 {static_cast<uint8_t>(below), EwtsTable[below].key[0]},
                                 {static_cast<uint8_t>(vowel), EwtsTable[vowel].key[0]},
                                 {kEndRow, 0}};
        if (!IsStackOfTwoThenVowel(tokens)) continue;
        uint16_t units[kMaxStackOfTwoUnits + 1] = {};  // one more, to see a longer conversion
        Rendering out{units, 0, kMaxStackOfTwoUnits + 1};
        Segment pieces[4] = {};
        if (ConvertTokens(tokens, 3, 0, 0, out, pieces) != 1) return false;
        const Segment& piece = pieces[0];
        if (piece.end_token != 3 || piece.last_examined != 3 || piece.first_unit != 0 ||
            piece.punctuation || !piece.vowel_last) {
          return false;
        }
        uint16_t expected[kMaxStackOfTwoUnits + 1] = {};
        const uint32_t length = AppendStackOfTwoThenVowel(tokens, expected, 0);
        if (out.length != length) return false;
        for (uint32_t i = 0; i < length; ++i) {
          if (units[i] != expected[i]) return false;
        }
      }
    }
  }
  return true;
}
static_assert(StackOfTwoThenVowelIsTheirTexts());

// The composer's per-process state: the keys of the open syllable (since the
// last cut), their tokens, the pieces of their conversion, the conversion
// itself, and how much of it is on screen (the end of the context).
constexpr uint32_t kMaxOpenKeys = 24;
constexpr uint32_t kMaxRenderedUnits = 3 * kMaxOpenKeys;  // a key adds at most 3 units
constexpr uint32_t kMaxTextKeys = 256;  // ConvertEwtsText converts longer texts piece by piece
char OpenKeys[kMaxOpenKeys];
uint32_t OpenKeyCount;
Token Tokens[kMaxOpenKeys + 1];
uint8_t TokenStarts[kMaxOpenKeys];
uint32_t TokenCount;
Segment Segments[kMaxOpenKeys];
uint32_t SegmentCount;
// Eight units more than the conversion holds: TypeRendered copies eight
// units from wherever it starts.
uint16_t Rendered[kMaxRenderedUnits + kMaxOutputUnits];
uint32_t RenderedCount;
uint32_t ShownCount;  // Rendered[0 .. ShownCount) is on screen

// Keys that the syllable rules do not read. "[" starts text that passes as
// typed up to "]" (Latin); "\" followed by "u" and four hex digits or "U"
// and eight types that code point (CodePoint, after Backslash), and followed
// by any other key types that key as it is. What an unfinished escape shows
// ("\u0F") is on screen and at the end of the context; so is the last
// character typed as Latin, by which a syllable that ended since (the
// context emptied, say) is noticed: the escape then ends with it.
enum class EwtsEscape : uint8_t { None, Latin, Backslash, CodePoint };
constexpr uint32_t kMaxEscapeDigits = 8;
constexpr uint32_t kMaxEscapeShownUnits = 2 + kMaxEscapeDigits - 1;  // "\U" and seven digits
// One object, a whole number of words long: the undo's copies take it in
// a few moves.
struct alignas(8) EscapeState {
  EwtsEscape mode;
  uint8_t digits;       // hex digits typed after "\u" or "\U"
  uint8_t max_digits;   // 4 or 8
  uint8_t shown_count;  // of shown
  uint32_t value;       // the digits' value so far
  uint16_t shown[kMaxEscapeShownUnits];
};
static_assert(sizeof(EscapeState) % 8 == 0);
EscapeState Escape;

[[gnu::always_inline]] inline bool IsEscapeKey(char ch) {
  return ch == '[' || ch == '\\';
}

// The keys that the usual path does not take, by ASCII code: no key (0) and
// the keys that open an escape. One load tells them apart.
struct UnusualKeys {
  uint8_t unusual[128] = {};
};
constexpr UnusualKeys MakeUnusualKeys() {
  UnusualKeys keys;
  keys.unusual[0] = 1;
  keys.unusual[static_cast<unsigned char>('[')] = 1;
  keys.unusual[static_cast<unsigned char>('\\')] = 1;
  return keys;
}
constexpr UnusualKeys kUnusualKeys = MakeUnusualKeys();

void ForgetOpenKeys() {
  OpenKeyCount = 0;
  TokenCount = 0;
  SegmentCount = 0;
  RenderedCount = 0;
  ShownCount = 0;
}

// True when the context still ends with what the open keys show: nobody
// emptied it, typed into it with another layout or cut it since.
bool ContextEndsWithShown(const uint16_t* context, uint32_t length) {
  if (ShownCount == 0 || ShownCount > length) return false;
  const uint16_t* tail = context + (length - ShownCount);
  for (uint32_t i = 0; i < ShownCount; ++i) {
    if (tail[i] != Rendered[i]) return false;
  }
  return true;
}

// The usual case of the test above, without measuring the context first: it
// holds exactly what the open keys show, as every cut leaves it. Rendered
// holds no zero unit, so the context's length is then ShownCount.
bool ContextIsShown(const uint16_t* context) {
  if (ShownCount == 0 || context[ShownCount] != 0) return false;
  for (uint32_t i = 0; i < ShownCount; ++i) {
    if (context[i] != Rendered[i]) return false;
  }
  return true;
}

// The escapes: keys that start one, or any key while one is open.

void EndEscape() {
  Escape.mode = EwtsEscape::None;
  Escape.shown_count = 0;
}

bool ContextEndsWithEscapeShown(const uint16_t* context, uint32_t length) {
  if (Escape.shown_count > length) return false;
  const uint16_t* tail = context + (length - Escape.shown_count);
  for (uint32_t i = 0; i < Escape.shown_count; ++i) {
    if (tail[i] != Escape.shown[i]) return false;
  }
  return true;
}

// Types units after erasing *count units at the end of the context; they
// are settled, as every unit an escape types.
void TypeEscapeUnits(const uint16_t* units, uint32_t unit_count, uint16_t* context, uint32_t length,
                     uint16_t* output, uint32_t* count) {
  for (uint32_t i = 0; i < unit_count; ++i) output[i] = units[i];
  output[unit_count] = 0;
  TruncateEnd(context, length, *count);
  AppendToContextAt(context, length - *count, output);
}

// Shows one more unit of an unfinished escape.
void ShowEscapeUnit(uint16_t unit, uint16_t* context, uint32_t length, uint16_t* output,
                    uint32_t* count) {
  if (Escape.shown_count < kMaxEscapeShownUnits) Escape.shown[Escape.shown_count++] = unit;
  TypeEscapeUnits(&unit, 1, context, length, output, count);
}

// A character typed as it is, also the last one of the Latin text.
void TypeLiteral(char ch, uint16_t* context, uint32_t length, uint16_t* output, uint32_t* count) {
  const auto unit = static_cast<uint16_t>(static_cast<unsigned char>(ch));
  Escape.shown[0] = unit;
  Escape.shown_count = 1;
  TypeEscapeUnits(&unit, 1, context, length, output, count);
}

// The value of a hex digit, or -1.
int HexDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// The UTF-16 units of a code point: 0 of them for a value that is no
// character (zero, a surrogate, beyond U+10FFFF).
uint32_t CodePointUnits(uint32_t value, uint16_t* units) {
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0;
  return Utf16Units(value, units);
}

// A hex digit after "\u" or "\U": shown in capitals, and the last one
// replaces the escape shown by its code point. One that is no character
// leaves the escape as it is shown.
void TypeHexDigit(int digit, uint16_t* context, uint32_t length, uint16_t* output,
                  uint32_t* count) {
  Escape.value = Escape.value * 16 + static_cast<uint32_t>(digit);
  const bool last = ++Escape.digits == Escape.max_digits;
  uint16_t units[2];
  const uint32_t unit_count = last ? CodePointUnits(Escape.value, units) : 0;
  if (unit_count > 0) {
    *count = Escape.shown_count;
    TypeEscapeUnits(units, unit_count, context, length, output, count);
  } else {
    ShowEscapeUnit(static_cast<uint16_t>(digit < 10 ? '0' + digit : 'A' + digit - 10), context,
                   length, output, count);
  }
  if (last) EndEscape();
}

// A key while an escape is open, or one that opens an escape. Returns false,
// having typed nothing, for a key that the syllable rules take: one after a
// "\u" that is no hex digit, which ends the escape as it is shown, and any key
// that opens none. Out of line: it keeps the usual key's path short.
[[gnu::noinline]] bool TypeEscapeKey(char ch, uint16_t* context, uint16_t* output,
                                     uint32_t* count) {
  *count = 0;
  output[0] = 0;
  const uint32_t length = TextLength(context);
  if (Escape.mode != EwtsEscape::None && !ContextEndsWithEscapeShown(context, length)) EndEscape();
  switch (Escape.mode) {
    case EwtsEscape::Latin:
      if (ch == ']') {
        EndEscape();
      } else {
        TypeLiteral(ch, context, length, output, count);
      }
      return true;
    case EwtsEscape::Backslash:
      if (ch == 'u' || ch == 'U') {
        Escape.mode = EwtsEscape::CodePoint;
        Escape.digits = 0;
        Escape.max_digits = ch == 'u' ? 4 : 8;
        Escape.value = 0;
        ShowEscapeUnit(static_cast<uint16_t>(ch), context, length, output, count);
      } else {  // the backslash goes, and the key is typed as it is
        *count = 1;
        TypeLiteral(ch, context, length, output, count);
        EndEscape();
      }
      return true;
    case EwtsEscape::CodePoint: {
      const int digit = HexDigitValue(ch);
      if (digit < 0) {
        EndEscape();
        break;
      }
      TypeHexDigit(digit, context, length, output, count);
      return true;
    }
    case EwtsEscape::None:
      break;
  }
  if (!IsEscapeKey(ch)) return false;
  // What the open keys show is settled: the escape reads none of it.
  ForgetOpenKeys();
  if (ch == '[') {
    Escape.mode = EwtsEscape::Latin;
    return true;
  }
  Escape.mode = EwtsEscape::Backslash;
  ShowEscapeUnit('\\', context, length, output, count);
  return true;
}

// Whether a token after a piece that ended at the end of the keys leaves the
// piece as it was: punctuation and characters other than "+" and "." join no
// stack, and after its vowel a stack takes only "+", marks and ".".
[[gnu::always_inline]] inline bool JoinsNoPiece(const Token& next) {
  if (next.row == kNoRow) return next.character != '+' && next.character != '.';
  return EwtsTable[next.row].kind == EwtsKind::Punctuation;
}

[[gnu::always_inline]] inline bool CannotJoin(const Segment& segment, const Token& next) {
  if (JoinsNoPiece(next)) return true;
  return next.row != kNoRow && segment.vowel_last && EwtsTable[next.row].kind != EwtsKind::Mark;
}

// The row whose key is exactly the length characters at keys, or kNoRow.
uint8_t RowOfKey(const char* keys, uint32_t length) {
  const auto c = static_cast<unsigned char>(keys[0]);
  if (c >= 128) return kNoRow;
  for (uint32_t at = kTokenIndex.first[c]; at < kTokenIndex.first[c + 1]; ++at) {
    const uint8_t row = kTokenIndex.order[at];
    const char* key = EwtsTable[row].key;
    uint32_t i = 1;
    while (i < length && key[i] == keys[i]) ++i;
    if (i == length && key[i] == 0) return row;
  }
  return kNoRow;
}

// Tokenizes the open keys again from the first token that the new key
// changes; returns the index of that token. The longest-match token at a
// position grows only when its characters up to the end, with the new key,
// are a key themselves; tokens that started kMaxTokenBytes or more before the
// new key are final.
uint32_t RetokenizeForNewKey() {
  const uint32_t keys_before = OpenKeyCount - 1;
  const auto key = static_cast<unsigned char>(OpenKeys[keys_before]);
  uint32_t first = TokenCount;
  uint8_t grown_row = kNoRow;
  if (keys_before > 0 &&
      kTokenIndex.MayFollow(static_cast<unsigned char>(OpenKeys[keys_before - 1]), key)) {
    for (uint32_t t = TokenCount; t > 0 && TokenStarts[t - 1] + kMaxTokenBytes > keys_before; --t) {
      const uint32_t start = TokenStarts[t - 1];
      const uint32_t length = OpenKeyCount - start;
      const auto c = static_cast<unsigned char>(OpenKeys[start]);
      if (c < 128 && length <= kTokenIndex.longest[c]) {
        const uint8_t row = RowOfKey(OpenKeys + start, length);
        if (row != kNoRow) {
          first = t - 1;
          grown_row = row;
        }
      }
    }
  }
  if (first == TokenCount) {  // the usual case: the new key starts a token
    Tokens[TokenCount] = {SingleKeyRow(key), static_cast<char>(key)};
    TokenStarts[TokenCount++] = static_cast<uint8_t>(keys_before);
    Tokens[TokenCount] = {kEndRow, 0};
    return first;
  }
  // The keys from the grown token's start to the end are that one key, the
  // longest that can start there: tokenized again, they are that one token.
  Tokens[first] = {grown_row, OpenKeys[TokenStarts[first]]};
  TokenCount = first + 1;
  Tokens[TokenCount] = {kEndRow, 0};
  return first;
}

// The last place where the open keys may be cut: after a punctuation token
// that is not the last one or is not a shad (which may still become "//", and
// after which a space is typed as a space).
// The conversion after a cut does not depend on what came before it.
// Looks at the segments from index from on: the ones before were there at the
// last key and gave no cut then. Returns the segment index after the cut, or
// 0 for none.
uint32_t LastCut(uint32_t from) {
  for (uint32_t j = SegmentCount; j > from; --j) {
    const Segment& segment = Segments[j - 1];
    if (!segment.punctuation) continue;
    if (segment.end_token < TokenCount || !IsShad(Tokens[segment.first_token].row)) return j;
  }
  return 0;
}

// Drops the segments before segment index cut, their tokens, keys and units.
void DropSettled(uint32_t cut) {
  if (cut == SegmentCount) {
    ForgetOpenKeys();
    return;
  }
  const uint32_t tokens = Segments[cut].first_token;
  const uint32_t keys = TokenStarts[tokens];
  const uint32_t units = Segments[cut].first_unit;
  for (uint32_t i = keys; i < OpenKeyCount; ++i) OpenKeys[i - keys] = OpenKeys[i];
  OpenKeyCount -= keys;
  for (uint32_t i = tokens; i < TokenCount; ++i) {
    Tokens[i - tokens] = Tokens[i];
    TokenStarts[i - tokens] = static_cast<uint8_t>(TokenStarts[i] - keys);
  }
  TokenCount -= tokens;
  Tokens[TokenCount] = {kEndRow, 0};
  for (uint32_t i = cut; i < SegmentCount; ++i) {
    Segment segment = Segments[i];
    segment.first_token = static_cast<uint16_t>(segment.first_token - tokens);
    segment.end_token = static_cast<uint16_t>(segment.end_token - tokens);
    segment.last_examined = static_cast<uint16_t>(segment.last_examined - tokens);
    segment.first_unit = static_cast<uint16_t>(segment.first_unit - units);
    Segments[i - cut] = segment;
  }
  SegmentCount -= cut;
  for (uint32_t i = units; i < RenderedCount; ++i) Rendered[i - units] = Rendered[i];
  RenderedCount -= units;
  ShownCount -= units;
}

// Types what the conversion holds from unit same on, after erasing what is
// shown from there on: at most kMaxOutputUnits units; what does not fit is
// typed by the next key.
[[gnu::always_inline]] inline void TypeRendered(uint32_t same, uint16_t* context, uint32_t length,
                                                uint16_t* output, uint32_t* count) {
  uint32_t typed = RenderedCount - same;
  if (typed > kMaxOutputUnits) typed = kMaxOutputUnits;
  *count = ShownCount - same;
  ShownCount = same + typed;
  const uint32_t kept = length - *count;
  if (kept + kMaxOutputUnits <= kContextMaxText) {
    // The usual case: eight units at once, a few wide moves instead of a loop;
    // the terminators end them where the typed units do.
    uint16_t units[kMaxOutputUnits];
    __builtin_memcpy(units, Rendered + same, sizeof units);
    __builtin_memcpy(output, units, sizeof units);
    __builtin_memcpy(context + kept, units, sizeof units);
    output[typed] = 0;
    context[kept + typed] = 0;
  } else if (kept + typed <= kContextMaxText) {
    for (uint32_t i = 0; i < typed; ++i) context[kept + i] = output[i] = Rendered[same + i];
    output[typed] = 0;
    context[kept + typed] = 0;
  } else {
    for (uint32_t i = 0; i < typed; ++i) output[i] = Rendered[same + i];
    output[typed] = 0;
    TruncateEnd(context, length, *count);
    AppendToContext(context, output);
  }
}

// Keys before a cut (a segment index from LastCut) are settled: the syllable
// they belong to has ended, so they leave the open keys, and what they show
// leaves the context, as a tsheg or shad ends the syllable for the other
// composers.
[[gnu::always_inline]] inline void SettleBeforeCut(uint32_t cut, uint16_t* context) {
  if (cut == 0) return;
  const uint32_t cut_units = cut < SegmentCount ? Segments[cut].first_unit : RenderedCount;
  if (cut_units <= ShownCount) {
    DropSettled(cut);
    for (uint32_t i = 0; i < ShownCount; ++i) context[i] = Rendered[i];
    context[ShownCount] = 0;
  }
}

// ConvertTokens for the usual case where only the last token is converted
// again, from piece index first on, whose units start at first_unit: its
// piece comes from kLonePieces. Returns the units it adds.
uint32_t ConvertLastTokenAlone(uint32_t first, uint32_t first_unit) {
  const uint32_t token = TokenCount - 1;
  const uint8_t row = Tokens[token].row;
  const LonePiece& lone = row == kNoRow                     ? kLonePieces.character
                          : IsSpaceAfterShad(Tokens, token) ? kLonePieces.space_after_shad
                                                            : kLonePieces.rows[row];
  uint32_t units = lone.length;
  if (first_unit + kEwtsTextUnits <= kMaxRenderedUnits) {
    // All three at once, unused ones too; a constant size: two moves, no call.
    __builtin_memcpy(Rendered + first_unit, lone.units, sizeof lone.units);
  } else {  // the conversion is cut at its capacity
    if (units > kMaxRenderedUnits - first_unit) units = kMaxRenderedUnits - first_unit;
    for (uint32_t i = 0; i < units; ++i) Rendered[first_unit + i] = lone.units[i];
  }
  if (row == kNoRow && units > 0) {
    Rendered[first_unit] =
        static_cast<uint16_t>(static_cast<unsigned char>(Tokens[token].character));
  }
  Segment& piece = Segments[first];
  piece.first_token = static_cast<uint16_t>(token);
  piece.end_token = static_cast<uint16_t>(token + 1);
  piece.last_examined = static_cast<uint16_t>(lone.looks_past_end ? token + 1 : token);
  piece.first_unit = static_cast<uint16_t>(first_unit);
  piece.punctuation = lone.punctuation;
  piece.vowel_last = lone.vowel_last;
  SegmentCount = first + 1;
  return units;
}

// ConvertTokens for a consonant and a vowel that are the last two tokens,
// converted again from piece index first on, whose units start at
// first_unit (see ConsonantThenVowelIsTheirTexts). Returns the units it adds.
uint32_t ConvertConsonantThenVowel(uint32_t first, uint32_t first_unit) {
  const uint32_t token = TokenCount - 2;
  const uint32_t end =
      AppendRowText(kRowTexts.text[Tokens[token + 1].row], Rendered,
                    AppendRowText(kRowTexts.text[Tokens[token].row], Rendered, first_unit));
  Segment& piece = Segments[first];
  piece.first_token = static_cast<uint16_t>(token);
  piece.end_token = static_cast<uint16_t>(token + 2);
  piece.last_examined = static_cast<uint16_t>(token + 2);
  piece.first_unit = static_cast<uint16_t>(first_unit);
  piece.punctuation = false;
  piece.vowel_last = true;
  SegmentCount = first + 1;
  return end - first_unit;
}

// ConvertTokens for two consonants that are the last two tokens, converted
// again from piece index first on, whose units start at first_unit (see
// ConsonantPairIsTwoPieces). Returns the units it adds.
uint32_t ConvertConsonantPair(uint32_t first, uint32_t first_unit) {
  const uint32_t token = TokenCount - 2;
  const uint8_t top = Tokens[token].row;
  const uint8_t below = Tokens[token + 1].row;
  const uint32_t below_unit = AppendRowText(kRowTexts.text[top], Rendered, first_unit);
  const uint32_t end = AppendRowText(kRowTexts.text[below], Rendered, below_unit);
  Segment& top_piece = Segments[first];
  top_piece.first_token = static_cast<uint16_t>(token);
  top_piece.end_token = static_cast<uint16_t>(token + 1);
  top_piece.last_examined = static_cast<uint16_t>(token + (StacksOnto(below, top) ? 2 : 1));
  top_piece.first_unit = static_cast<uint16_t>(first_unit);
  top_piece.punctuation = false;
  top_piece.vowel_last = false;
  Segment& below_piece = Segments[first + 1];
  below_piece.first_token = static_cast<uint16_t>(token + 1);
  below_piece.end_token = static_cast<uint16_t>(token + 2);
  below_piece.last_examined = static_cast<uint16_t>(token + 2);
  below_piece.first_unit = static_cast<uint16_t>(below_unit);
  below_piece.punctuation = false;
  below_piece.vowel_last = false;
  SegmentCount = first + 2;
  return end - first_unit;
}

// ConvertTokens for a stack of two consonants and a vowel that are the last
// three tokens, converted again from piece index first on, whose units start
// at first_unit (see StackOfTwoThenVowelIsTheirTexts). Returns the units it
// adds. Out of line: it is not needed often enough to crowd the usual path.
[[gnu::noinline]] uint32_t ConvertStackOfTwoThenVowel(uint32_t first, uint32_t first_unit) {
  const uint32_t token = TokenCount - 3;
  const uint32_t end = AppendStackOfTwoThenVowel(Tokens + token, Rendered, first_unit);
  Segment& piece = Segments[first];
  piece.first_token = static_cast<uint16_t>(token);
  piece.end_token = static_cast<uint16_t>(token + 3);
  piece.last_examined = static_cast<uint16_t>(token + 3);
  piece.first_unit = static_cast<uint16_t>(first_unit);
  piece.punctuation = false;
  piece.vowel_last = true;
  SegmentCount = first + 1;
  return end - first_unit;
}

// The length of the context, and whether the open keys are still what it
// ends with; they are forgotten when they are not.
[[gnu::always_inline]] inline uint32_t MeasureContext(const uint16_t* context) {
  if (ContextIsShown(context)) return ShownCount;
  const uint32_t length = context[0] == 0 ? 0 : TextLength(context);
  if (!ContextEndsWithShown(context, length)) ForgetOpenKeys();
  return length;
}

// A syllable this long is no Tibetan: what it shows stays, and the key
// starts afresh.
[[gnu::always_inline]] inline void AddOpenKey(char ch) {
  if (OpenKeyCount == kMaxOpenKeys) ForgetOpenKeys();
  OpenKeys[OpenKeyCount++] = ch;
}

// The first piece to convert again after the new key: the first that looked
// at the changed token (token index changed; new_token when the key started
// a token of its own), or SegmentCount when the new token joins no piece.
[[gnu::always_inline]] inline uint32_t FirstChangedPiece(uint32_t changed, bool new_token) {
  const Token& next = Tokens[changed];
  if (new_token && JoinsNoPiece(next)) return SegmentCount;
  uint32_t first = 0;
  while (first < SegmentCount && Segments[first].last_examined < changed) ++first;
  // A piece that only looked past the end is kept when the new token cannot
  // join it (CannotJoin, for a token that joins some pieces): a stack that
  // has its vowel takes only "+", a mark or "." after it.
  if (new_token) {
    const bool ends_voweled_stacks =
        next.row != kNoRow && EwtsTable[next.row].kind != EwtsKind::Mark;
    if (ends_voweled_stacks) {
      while (first < SegmentCount && Segments[first].vowel_last) ++first;
    }
  } else if (first < SegmentCount && Segments[first].vowel_last &&
             Segments[first].end_token == changed && Segments[first].last_examined == changed &&
             CannotJoin(Segments[first], next)) {
    // A stack that looked at the grown token only to see that it ends with
    // its vowel, and that cannot take the grown token either ("da" "n" "g").
    ++first;
  }
  return first;
}

// Converts the tokens again from piece index first on, whose units start at
// first_unit: directly for the usual short ranges, else by ConvertTokens.
// Returns the conversion's new length; *cut is where the open keys may then
// be cut (a segment index for SettleBeforeCut, 0 for none).
[[gnu::always_inline]] inline uint32_t ConvertFromPiece(uint32_t first, uint32_t first_token,
                                                        uint32_t first_unit, uint32_t* cut) {
  // What LastCut(first - 1) would give when the pieces from first on are
  // letters: the piece before them, if it is punctuation.
  *cut = first > 0 && Segments[first - 1].punctuation ? first : 0;
  if (first_token + 1 == TokenCount) {
    const uint32_t length = first_unit + ConvertLastTokenAlone(first, first_unit);
    if (Segments[first].punctuation && !IsShad(Tokens[first_token].row)) *cut = first + 1;
    return length;
  }
  if (first_token + 2 == TokenCount && IsConsonantThenVowel(Tokens + first_token) &&
      first_unit + kMaxConsonantVowelUnits <= kMaxRenderedUnits) {
    return first_unit + ConvertConsonantThenVowel(first, first_unit);
  }
  if (first_token + 2 == TokenCount && IsConsonantPair(Tokens + first_token) &&
      first_unit + kMaxConsonantVowelUnits <= kMaxRenderedUnits) {
    return first_unit + ConvertConsonantPair(first, first_unit);
  }
  if (first_token + 3 == TokenCount && IsStackOfTwoThenVowel(Tokens + first_token) &&
      first_unit + kMaxStackOfTwoUnits <= kMaxRenderedUnits) {
    return first_unit + ConvertStackOfTwoThenVowel(first, first_unit);
  }
  Rendering rendering{Rendered + first_unit, 0, kMaxRenderedUnits - first_unit};
  SegmentCount = first + ConvertTokens(Tokens, TokenCount, first_token, first_unit, rendering,
                                       Segments + first);
  *cut = LastCut(first > 0 ? first - 1 : 0);
  return first_unit + rendering.length;
}

// How many units at the start of the new conversion (new_length units, the
// changed ones from first_unit on) are still on screen as they were. What
// was shown is at the end of the context (length units).
[[gnu::always_inline]] inline uint32_t UnitsStillShown(const uint16_t* context, uint32_t length,
                                                       uint32_t first_unit, uint32_t new_length) {
  if (first_unit >= ShownCount) return ShownCount;
  const uint16_t* shown_before = context + (length - ShownCount);
  uint32_t same = first_unit;
  while (same < ShownCount && same < new_length && Rendered[same] == shown_before[same]) ++same;
  return same;
}

}  // namespace

int LookupEwtsToken(const char* keys, uint32_t keys_length, uint32_t* token_length) {
  *token_length = 1;
  const auto c = static_cast<unsigned char>(keys[0]);
  if (keys_length == 0 || c >= 128) return -1;
  if (keys_length == 1) {  // the usual case: the key just typed
    const uint8_t row = kTokenIndex.single[c];
    return row == kNoRow ? -1 : row;
  }
  for (uint32_t at = kTokenIndex.first[c]; at < kTokenIndex.first[c + 1]; ++at) {
    const int row = kTokenIndex.order[at];
    const char* key = EwtsTable[row].key;
    uint32_t i = 1;
    while (key[i] != 0 && i < keys_length && key[i] == keys[i]) ++i;
    if (key[i] == 0) {
      *token_length = i;
      return row;
    }
  }
  return -1;
}

uint32_t ConvertEwtsText(const char* keys, uint32_t keys_length, uint16_t* out, uint32_t capacity) {
  Rendering rendering{out, 0, capacity};
  for (uint32_t done = 0; done < keys_length;) {
    Token tokens[kMaxTextKeys + 1];
    uint8_t starts[kMaxTextKeys];
    Segment segments[kMaxTextKeys];
    const uint32_t piece = keys_length - done < kMaxTextKeys ? keys_length - done : kMaxTextKeys;
    const uint32_t count = Tokenize(keys + done, piece, 0, tokens, starts);
    ConvertTokens(tokens, count, 0, 0, rendering, segments);
    done += piece;
  }
  return rendering.length;
}

void ResetEwtsState() {
  ForgetOpenKeys();
  EndEscape();
}

#define EWTS_STATE                                                                           \
  OpenKeys, OpenKeyCount, Tokens, TokenStarts, TokenCount, Segments, SegmentCount, Rendered, \
      RenderedCount, ShownCount, Escape
static_assert(kEwtsStateBytes >=
              StateObjectBytes<decltype(OpenKeys), decltype(OpenKeyCount), decltype(Tokens),
                               decltype(TokenStarts), decltype(TokenCount), decltype(Segments),
                               decltype(SegmentCount), decltype(Rendered), decltype(RenderedCount),
                               decltype(ShownCount), decltype(Escape)>());

void SaveEwtsState(uint8_t* to) {
  SaveStateObjects(to, EWTS_STATE);
}

void RestoreEwtsState(const uint8_t* from) {
  RestoreStateObjects(from, EWTS_STATE);
}
#undef EWTS_STATE

uint32_t EwtsProvisionalUnits(const uint16_t* context) {
  if (Escape.mode != EwtsEscape::Backslash) return 0;
  return ContextEndsWithEscapeShown(context, TextLength(context)) ? 1 : 0;
}

void ConvertToEwts(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                   uint32_t* count) {
  const char ch = KeyToAscii(shift, scan);
  if ((kUnusualKeys.unusual[static_cast<unsigned char>(ch) & 127] |
       static_cast<uint8_t>(Escape.mode)) != 0) {
    if (ch == 0) {  // no key of the US layout: nothing to type (TypeRendered writes both below)
      *count = 0;
      output[0] = 0;
      return;
    }
    if (TypeEscapeKey(ch, context, output, count)) return;
  }
  const uint32_t length = MeasureContext(context);
  AddOpenKey(ch);

  // Convert again only from the first piece that looked at a changed token.
  const uint32_t tokens_before = TokenCount;
  const uint32_t changed = RetokenizeForNewKey();
  const uint32_t first = FirstChangedPiece(changed, changed == tokens_before);
  const uint32_t first_token = first < SegmentCount ? Segments[first].first_token
                               : first > 0          ? Segments[first - 1].end_token
                                                    : 0;
  const uint32_t first_unit = first < SegmentCount ? Segments[first].first_unit : RenderedCount;
  uint32_t cut = 0;
  const uint32_t new_length = ConvertFromPiece(first, first_token, first_unit, &cut);

  // Erase what differs from the new conversion and type the rest.
  const uint32_t same = UnitsStillShown(context, length, first_unit, new_length);
  RenderedCount = new_length;
  TypeRendered(same, context, length, output, count);
  SettleBeforeCut(cut, context);
}

}  // namespace varnex
