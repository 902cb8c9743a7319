// The Extended Wylie (EWTS) composer: Latin transliteration typed key by key.
// After every key the screen shows the conversion of the keys typed so far in
// the current syllable; when a later key changes what earlier keys mean
// ("rgy" -> "rgya" turns three letters into one stack) only the tail that
// changed is erased and typed again.
#pragma once

#include <cstdint>

namespace varnex {

enum class EwtsKind : uint8_t {
  Consonant,    // a letter; stacked by the syllable rules or by "+"
  Vowel,        // "a" adds nothing to its consonant; alone, a vowel sits on LETTER A
  Mark,         // signs that follow a stack: M, ~M, H, ?, ...
  Punctuation,  // tsheg, shad, digits, ...: typed as they are; they end the syllable
};

// EwtsTableRow::rules. Consonants: the superscripts a letter may stand under,
// whether it is a superscript itself and whether it is subjoined without "+"
// (ya, ra, la, wa). Marks: the class, of which a stack takes one mark only.
inline constexpr uint8_t kBelowRa = 0x01;
inline constexpr uint8_t kBelowLa = 0x02;
inline constexpr uint8_t kBelowSa = 0x04;
inline constexpr uint8_t kSuperscriptRa = 0x10;
inline constexpr uint8_t kSuperscriptLa = 0x20;
inline constexpr uint8_t kSuperscriptSa = 0x40;
inline constexpr uint8_t kSubscript = 0x80;
inline constexpr uint8_t kMarkAnusvara = 0x01;  // M, ~M, ~M`
inline constexpr uint8_t kMarkNgas = 0x02;      // X, ~X
inline constexpr uint8_t kMarkVisarga = 0x04;   // H
inline constexpr uint8_t kMarkHalanta = 0x08;   // ?
inline constexpr uint8_t kMarkCaret = 0x10;     // ^
inline constexpr uint8_t kMarkPaluta = 0x20;    // &

inline constexpr int kEwtsKeyBytes = 5;
inline constexpr int kEwtsTextUnits = 3;

struct EwtsTableRow {
  char key[kEwtsKeyBytes];  // the EWTS token, zero-terminated
  EwtsKind kind;
  uint16_t text[kEwtsTextUnits];       // letter, vowel sign, mark or punctuation
  uint16_t subjoined[kEwtsTextUnits];  // consonants: the subjoined form ("a": LETTER A's)
  uint8_t rules;
};

inline constexpr int kEwtsRows = 106;
extern const EwtsTableRow EwtsTable[kEwtsRows];

// Longest token of EwtsTable at the start of keys (length keys_length):
// its row, or -1 when no token starts there; *token_length is set to the
// token's length (1 for a character that is no token).
int LookupEwtsToken(const char* keys, uint32_t keys_length, uint32_t* token_length);

// Converts EWTS text to Tibetan as a whole, by the composer's rules (so a
// space right after a shad is a space, not a tsheg); texts longer than 256
// characters are converted in pieces of 256. Characters that are no token,
// and marks, "+" and "." that stand outside a syllable, are kept as they are;
// so are "[", "]" and "\", which only the composer reads as escapes.
// Writes at most capacity units (no terminator) and returns how many.
uint32_t ConvertEwtsText(const char* keys, uint32_t keys_length, uint16_t* out, uint32_t capacity);

// Puts the composer state back as it is when the library is loaded.
void ResetEwtsState();

// The composer state as bytes (at most kEwtsStateBytes), for the
// translator's undo.
inline constexpr uint32_t kEwtsStateBytes = 640;
void SaveEwtsState(uint8_t* to);
void RestoreEwtsState(const uint8_t* from);

// 1 when the context ends in the backslash of an escape that waits for its
// next key ("u", "U" or the key to type as it is); 0 otherwise. A syllable
// that ends there drops the backslash.
uint32_t EwtsProvisionalUnits(const uint16_t* context);

// Composer of keyboard type 2, the same call as the other composers. Besides
// the syllables: "[" starts text that is typed as it is up to "]"; "\u" and
// four hex digits or "\U" and eight type that code point, and "\" and any
// other key that key as it is.
void ConvertToEwts(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                   uint32_t* count);

}  // namespace varnex
