#include "engine/ewts.h"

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

// The rows by their key's first character, longest keys first, so that a
// lookup compares only the few keys that can match.
struct TokenIndex {
  uint8_t first[129] = {};  // rows of character c: order[first[c] .. first[c + 1])
  uint8_t order[kEwtsRows] = {};
  uint8_t longest[128] = {};  // the longest key that starts with c (0: none)
  uint8_t single[128] = {};   // the row whose key is c alone (kNoRow: none)
  bool continues[128] = {};   // c stands after the first character of some key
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
            index.continues[static_cast<unsigned char>(key[i])] = true;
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
  uint8_t key_length;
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

  [[gnu::always_inline]] void Add(uint16_t unit) {
    if (length < capacity) units[length++] = unit;
  }
  [[gnu::always_inline]] void Add(const uint16_t* text) {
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
    tokens[count] = {row < 0 ? kNoRow : static_cast<uint8_t>(row), keys[at],
                     static_cast<uint8_t>(length)};
    token_starts[count++] = static_cast<uint8_t>(start + at);
    at += length;
  }
  tokens[count] = {kEndRow, 0, 0};
  return count;
}

class StackConverter {
 public:
  StackConverter(const Token* tokens, uint32_t count, Rendering& out)
      : tokens_(tokens), count_(count), out_(out) {}

  // The row of token i, or null for the end and for characters that are no token.
  [[gnu::always_inline]] const EwtsTableRow* Row(uint32_t i) const {
    const uint8_t row = tokens_[i].row;
    return row < kEwtsRows ? &EwtsTable[row] : nullptr;
  }
  bool Is(uint32_t i, char character) const {
    return tokens_[i].row == kNoRow && tokens_[i].character == character;
  }
  bool IsRow(uint32_t i, uint8_t row) const { return tokens_[i].row == row; }
  uint32_t last_examined() const { return last_examined_; }
  bool vowel_last() const { return vowel_last_; }

  // Converts the stack that starts at token i (a consonant or a vowel):
  // superscript, root, up to two subscripts, "+" joins, vowel, marks and a
  // closing ".". Without a vowel a run of several letters is no stack yet:
  // the first letter stands alone and the next stack starts after it.
  // Returns the index of the first token after the stack.
  uint32_t Convert(uint32_t i) {
    const uint32_t start = i;
    const uint32_t start_units = out_.length;
    int consonants = 0;
    int carets = 0;
    bool vowel = false;
    bool plus = false;
    uint8_t marks = 0;
    auto skip_carets = [&]() __attribute__((always_inline)) {
      while (IsRow(i, kRowCaret)) {
        ++carets;
        ++i;
      }
    };

    const EwtsTableRow* top = Row(i);
    const EwtsTableRow* below = Row(i + 1);
    if (top != nullptr && below != nullptr && top->kind == EwtsKind::Consonant &&
        below->kind == EwtsKind::Consonant && SuperscriptAllows(top->rules, below->rules)) {
      out_.Add(top->text);
      ++consonants;
      ++i;
      skip_carets();
    }
    for (;;) {
      const EwtsTableRow* letter = Row(i);
      const bool stacked = out_.length > start_units;
      if (letter != nullptr &&
          (letter->kind == EwtsKind::Consonant || (stacked && tokens_[i].row == kRowA))) {
        out_.Add(stacked ? letter->subjoined : letter->text);
        if (tokens_[i].row == kRowA) {
          vowel = true;
        } else {
          ++consonants;
        }
        ++i;
        skip_carets();
        for (int subscripts = 0; subscripts < 2; ++subscripts) {
          const EwtsTableRow* sub = Row(i);
          if (sub == nullptr || (sub->rules & kSubscript) == 0) break;
          if (tokens_[i].row == kRowLa && consonants > 1) break;  // "brla" is b, r+la
          out_.Add(sub->subjoined);
          ++consonants;
          ++i;
          skip_carets();
        }
      }
      if (carets > 0) {
        out_.Add(kSignTsaPhru);
        marks |= kMarkCaret;
        carets = 0;
      }
      const EwtsTableRow* sign = Row(i);
      vowel_last_ = sign != nullptr && sign->kind == EwtsKind::Vowel;
      if (vowel_last_) {
        if (out_.length == start_units) out_.Add(kLetterA);
        out_.Add(sign->text);
        vowel = true;
        ++i;
      }
      if (!Is(i, '+')) break;
      ++i;
      plus = true;
      vowel_last_ = false;  // what follows "+" joins the stack
      const EwtsTableRow* joined = Row(i);
      if (joined == nullptr || (joined->kind != EwtsKind::Vowel && joined->subjoined[0] == 0)) {
        break;
      }
    }
    for (const EwtsTableRow* mark = Row(i); mark != nullptr && mark->kind == EwtsKind::Mark;
         mark = Row(++i)) {
      if ((marks & mark->rules) == 0) out_.Add(mark->text);  // one mark of each class
      marks |= mark->rules;
    }
    // The scan went no further than here: the stack depends on no later token.
    last_examined_ = i < count_ ? i : count_;
    if (Is(i, '.')) ++i;
    if (consonants > 1 && !vowel && !plus) {
      out_.length = start_units;
      out_.Add(EwtsTable[tokens_[start].row].text);
      return start + 1;
    }
    return i;
  }

 private:
  static bool SuperscriptAllows(uint8_t top_rules, uint8_t below_rules) {
    return ((top_rules >> 4) & below_rules & kUnderRLS) != 0;
  }

  const Token* tokens_;
  uint32_t count_;
  Rendering& out_;
  uint32_t last_examined_ = 0;
  bool vowel_last_ = false;
};

// Converts tokens from index first on into out, whose units are counted from
// first_unit on, and records each piece in segments; returns their number.
uint32_t ConvertTokens(const Token* tokens, uint32_t count, uint32_t first, uint32_t first_unit,
                       Rendering& out, Segment* segments) {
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
      // After a shad the space is the space between phrases, not a tsheg.
      const bool after_shad = tokens[i].row == kRowTsheg && i > 0 && IsShad(tokens[i - 1].row);
      if (after_shad) {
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
uint16_t Rendered[kMaxRenderedUnits];
uint32_t RenderedCount;
uint32_t ShownCount;  // Rendered[0 .. ShownCount) is on screen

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

// Whether a token after a piece that ended at the end of the keys leaves the
// piece as it was: punctuation and characters other than "+" and "." join no
// stack, and after its vowel a stack takes only "+", marks and ".".
bool CannotJoin(const Segment& segment, const Token& next) {
  if (next.row == kNoRow) return next.character != '+' && next.character != '.';
  const EwtsKind kind = EwtsTable[next.row].kind;
  if (kind == EwtsKind::Punctuation) return true;
  return segment.vowel_last && kind != EwtsKind::Mark;
}

// True when the length characters at keys are exactly a key of EwtsTable.
bool IsKey(const char* keys, uint32_t length) {
  const auto c = static_cast<unsigned char>(keys[0]);
  if (c >= 128) return false;
  for (uint32_t at = kTokenIndex.first[c]; at < kTokenIndex.first[c + 1]; ++at) {
    const char* key = EwtsTable[kTokenIndex.order[at]].key;
    uint32_t i = 1;
    while (i < length && key[i] == keys[i]) ++i;
    if (i == length && key[i] == 0) return true;
  }
  return false;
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
  const bool may_continue = key < 128 && kTokenIndex.continues[key];
  for (uint32_t t = may_continue ? TokenCount : 0;
       t > 0 && TokenStarts[t - 1] + kMaxTokenBytes > keys_before; --t) {
    const uint32_t start = TokenStarts[t - 1];
    const uint32_t length = OpenKeyCount - start;
    const auto c = static_cast<unsigned char>(OpenKeys[start]);
    if (c < 128 && length <= kTokenIndex.longest[c] && IsKey(OpenKeys + start, length)) {
      first = t - 1;
    }
  }
  if (first == TokenCount) {  // the usual case: the new key starts a token
    Tokens[TokenCount] = {key < 128 ? kTokenIndex.single[key] : kNoRow, static_cast<char>(key), 1};
    TokenStarts[TokenCount++] = static_cast<uint8_t>(keys_before);
    Tokens[TokenCount] = {kEndRow, 0, 0};
    return first;
  }
  const uint32_t start = TokenStarts[first];
  TokenCount = first + Tokenize(OpenKeys + start, OpenKeyCount - start, start, Tokens + first,
                                TokenStarts + first);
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
  Tokens[TokenCount] = {kEndRow, 0, 0};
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
}

#define EWTS_STATE                                                                           \
  OpenKeys, OpenKeyCount, Tokens, TokenStarts, TokenCount, Segments, SegmentCount, Rendered, \
      RenderedCount, ShownCount
static_assert(kEwtsStateBytes >=
              StateObjectBytes<decltype(OpenKeys), decltype(OpenKeyCount), decltype(Tokens),
                               decltype(TokenStarts), decltype(TokenCount), decltype(Segments),
                               decltype(SegmentCount), decltype(Rendered), decltype(RenderedCount),
                               decltype(ShownCount)>());

void SaveEwtsState(uint8_t* to) {
  SaveStateObjects(to, EWTS_STATE);
}

void RestoreEwtsState(const uint8_t* from) {
  RestoreStateObjects(from, EWTS_STATE);
}
#undef EWTS_STATE

void ConvertToEwts(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                   uint32_t* count) {
  *count = 0;
  output[0] = 0;
  const char ch = KeyToAscii(shift, scan);
  if (ch == 0) return;

  const uint32_t length = TextLength(context);
  if (!ContextEndsWithShown(context, length)) ForgetOpenKeys();
  // A syllable this long is no Tibetan: what it shows stays, and the key
  // starts afresh.
  if (OpenKeyCount == kMaxOpenKeys) ForgetOpenKeys();
  OpenKeys[OpenKeyCount++] = ch;

  // Convert again only from the first piece that looked at a changed token.
  const uint32_t tokens_before = TokenCount;
  const uint32_t changed = RetokenizeForNewKey();
  uint32_t first = 0;
  while (first < SegmentCount && Segments[first].last_examined < changed) ++first;
  // A piece that only looked past the end is kept when the new token cannot
  // join it.
  if (changed == tokens_before) {
    while (first < SegmentCount && CannotJoin(Segments[first], Tokens[changed])) ++first;
  }
  const uint32_t first_token = first < SegmentCount ? Segments[first].first_token
                               : first > 0          ? Segments[first - 1].end_token
                                                    : 0;
  const uint32_t first_unit = first < SegmentCount ? Segments[first].first_unit : RenderedCount;
  // What is on screen from there on, for the comparison below.
  uint16_t shown_before[kMaxRenderedUnits];
  const uint32_t shown_from_first = ShownCount > first_unit ? ShownCount - first_unit : 0;
  for (uint32_t i = 0; i < shown_from_first; ++i) shown_before[i] = Rendered[first_unit + i];
  Rendering rendering{Rendered + first_unit, 0, kMaxRenderedUnits - first_unit};
  SegmentCount = first + ConvertTokens(Tokens, TokenCount, first_token, first_unit, rendering,
                                       Segments + first);
  const uint32_t new_length = first_unit + rendering.length;

  // Erase what differs from the new conversion and type the rest, at most
  // kMaxOutputUnits units; what does not fit is typed by the next key.
  uint32_t same = ShownCount < first_unit ? ShownCount : first_unit;
  while (same < ShownCount && same < new_length &&
         Rendered[same] == shown_before[same - first_unit]) {
    ++same;
  }
  RenderedCount = new_length;
  uint32_t typed = new_length - same;
  if (typed > kMaxOutputUnits) typed = kMaxOutputUnits;
  *count = ShownCount - same;
  ShownCount = same + typed;
  const uint32_t kept = length - *count;
  if (kept + typed <= kContextMaxText) {
    for (uint32_t i = 0; i < typed; ++i) context[kept + i] = output[i] = Rendered[same + i];
    output[typed] = 0;
    context[kept + typed] = 0;
  } else {
    for (uint32_t i = 0; i < typed; ++i) output[i] = Rendered[same + i];
    output[typed] = 0;
    TruncateEnd(context, length, *count);
    AppendToContext(context, output);
  }

  // Keys before a cut are settled: the syllable they belong to has ended, so
  // they leave the open keys, and what they show leaves the context, as a
  // tsheg or shad ends the syllable for the other composers.
  const uint32_t cut = LastCut(first > 0 ? first - 1 : 0);
  const uint32_t cut_units = cut < SegmentCount ? Segments[cut].first_unit : RenderedCount;
  if (cut > 0 && cut_units <= ShownCount) {
    DropSettled(cut);
    for (uint32_t i = 0; i < ShownCount; ++i) context[i] = Rendered[i];
    context[ShownCount] = 0;
  }
}

}  // namespace varnex
