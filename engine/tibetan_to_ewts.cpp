/*
 * Turns Tibetan Unicode text, taken one code point at a time, into EWTS transliteration. Put
 * tracks line and column and splits composite vowels, then Take gathers a top letter and the signs
 * after it into a stack. EndStack settles that stack and passes it to AddToSyllable, which holds
 * back the stacks whose role as prefix, root or suffix is still open; EndSyllable decides these
 * roles and Write spells the stacks out. Other text goes into square brackets, and spaces are only
 * counted until the next character shows on which side of a bracket they belong. All this state
 * lives on between calls to Put, so Finish has to follow the last one to bring out what is
 * pending. The spelling rules are sets of packed numbers, built at compile time.
 */
#include "engine/tibetan_to_ewts.h"

namespace varnex {

namespace {

// Lies above all letter numbers, so it can stand for "none" in Stack::single and for "no long
// vowel" in Settle.
constexpr uint8_t kNoLetter = 0xFF;

// Letters by number: a top letter U+0F40 + n is letter n; the subjoined
// letters U+0F90 + n are the same letters, but for the last three.
constexpr const char* kLetterNames[] = {
    "k",  "kh",  "g",   "g+h", "ng",   "c",    "ch",  "j", nullptr, "ny", "T", "Th",
    "D",  "D+h", "N",   "t",   "th",   "d",    "d+h", "n", "p",     "ph", "b", "b+h",
    "m",  "ts",  "tsh", "dz",  "dz+h", "w",    "zh",  "z", "'",     "y",  "r", "l",
    "sh", "Sh",  "s",   "h",   "a",    "k+Sh", "R",   "W", "Y",     "f",  "v",
};
// f and v, the last two names, belong to no character in the sign table; only Settle produces
// them.
constexpr uint8_t kLetterCount = sizeof kLetterNames / sizeof kLetterNames[0];
constexpr uint8_t kLetterA = 0x28;
constexpr uint8_t kLetterW = 0x1D;
constexpr uint8_t kLetterPh = 0x15;
constexpr uint8_t kLetterB = 0x16;
constexpr uint8_t kLetterF = 0x2D;
constexpr uint8_t kLetterV = 0x2E;

// The order is fixed by the vowel numbers in MakeSignTable and by the constants below.
constexpr const char* kVowelNames[] = {"A", "i", "I", "u", "U", "e", "ai", "o", "au", "-i", "-I"};
constexpr uint8_t kVowelA = 0, kVowelI = 1, kVowelLongI = 2, kVowelU = 3, kVowelLongU = 4;
// The long reversed i has no entry in the sign table: Put splits U+0F81 into its two parts, and
// Settle joins them again under this number.
constexpr uint8_t kVowelReversedI = 9, kVowelLongReversedI = 10;

constexpr const char* kMarkNames[] = {"M", "~M`", "~M", "X", "~X", "H", "?", "&"};
// This mark closes the syllable as well as the stack, see EndStack.
constexpr uint8_t kMarkVisarga = 5;

// What a character of the Tibetan block is to the conversion.
enum class Sign : uint8_t { None, Top, Subjoined, Vowel, Mark, Caret, Punctuation };
struct SignInfo {
  Sign sign;
  uint8_t value;  // letter, vowel, mark or punctuation number
};

// Runs in parallel with kPunctuationCharacters: entry n here is the spelling of character n there.
// A new sign must go into both arrays at the same position, since the static_assert compares only
// their lengths.
constexpr const char* kPunctuationNames[] = {
    "_", "@", "#", "$", "%", "!", " ", "*", "/", "//", ";", "|", ":", "0",
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "=",  "<", ">", "(", ")",
};
// The plain space has to stay at entry 0: it lies outside the Tibetan block, so the table loop
// skips that entry and SignOf answers for it with number 0.
constexpr char16_t kPunctuationCharacters[] = {
    0x0020, 0x0F04, 0x0F05, 0x0F06, 0x0F07, 0x0F08, 0x0F0B, 0x0F0C, 0x0F0D, 0x0F0E,
    0x0F0F, 0x0F11, 0x0F14, 0x0F20, 0x0F21, 0x0F22, 0x0F23, 0x0F24, 0x0F25, 0x0F26,
    0x0F27, 0x0F28, 0x0F29, 0x0F34, 0x0F3A, 0x0F3B, 0x0F3C, 0x0F3D,
};
static_assert(sizeof kPunctuationNames / sizeof kPunctuationNames[0] ==
              sizeof kPunctuationCharacters / sizeof kPunctuationCharacters[0]);

struct SignTable {
  SignInfo block[256];  // U+0F00 ..
};

constexpr SignTable MakeSignTable() {
  // Value initialization makes all entries Sign::None, which is what unassigned characters keep.
  SignTable table{};
  // Stops at 0x2A, the last number that has a top letter. The gap at number 8 has no name and
  // stays Sign::None.
  for (uint32_t n = 0; n <= 0x2A; ++n) {
    if (kLetterNames[n] != nullptr) {
      table.block[0x40 + n] = {Sign::Top, static_cast<uint8_t>(n)};
      table.block[0x90 + n] = {Sign::Subjoined, static_cast<uint8_t>(n)};
    }
  }
  // These three must come after the loop, which has just entered 0xBA as letter 0x2A (R); here it
  // becomes W, and R moves to 0xBC.
  table.block[0xBA] = {Sign::Subjoined, 0x2B};  // W
  table.block[0xBB] = {Sign::Subjoined, 0x2C};  // Y
  table.block[0xBC] = {Sign::Subjoined, 0x2A};  // R
  const uint8_t vowels[][2] = {{0x71, 0}, {0x72, 1}, {0x73, 2}, {0x74, 3}, {0x75, 4},
                               {0x7A, 5}, {0x7B, 6}, {0x7C, 7}, {0x7D, 8}, {0x80, 9}};
  // The composite vowels 0x76 to 0x79 and 0x81 are missing here because Put splits them before
  // they reach the table.
  for (const auto& vowel : vowels) table.block[vowel[0]] = {Sign::Vowel, vowel[1]};
  const uint8_t marks[][2] = {{0x7E, 0}, {0x82, 1}, {0x83, 2}, {0x37, 3},
                              {0x35, 4}, {0x7F, 5}, {0x84, 6}, {0x85, 7}};
  for (const auto& mark : marks) table.block[mark[0]] = {Sign::Mark, mark[1]};
  table.block[0x39] = {Sign::Caret, 0};
  // Starts at 1 because entry 0 is U+0020, and taking 0x0F00 from it would index outside the
  // block.
  for (uint32_t n = 1; n < sizeof kPunctuationCharacters / sizeof kPunctuationCharacters[0]; ++n) {
    table.block[kPunctuationCharacters[n] - 0x0F00] = {Sign::Punctuation, static_cast<uint8_t>(n)};
  }
  return table;
}
constexpr SignTable kSignTable = MakeSignTable();

[[gnu::always_inline]] inline SignInfo SignOf(char32_t c) {
  if (c >= 0x0F00 && c <= 0x0FFF) return kSignTable.block[c - 0x0F00];
  if (c == ' ') return {Sign::Punctuation, 0};
  return {Sign::None, 0};
}

// Stacks of up to three letters as numbers: six bits (letter + 1) each.
constexpr uint32_t kNoKey = 0;

// The first letter takes the lowest bits. Adding 1 keeps letter 0 (k) apart from an empty place,
// and the highest value, 47, still fits in six bits. For k+y, letters 0 and 33, the key is 1 | 34
// << 6 = 2177. No letters, or more than three, give kNoKey, which is in none of the sets.
constexpr uint32_t KeyOf(const uint8_t* letters, uint32_t count) {
  if (count == 0 || count > 3) return kNoKey;
  uint32_t key = 0;
  for (uint32_t i = 0; i < count; ++i) key |= static_cast<uint32_t>(letters[i] + 1) << (6 * i);
  return key;
}

constexpr bool SameName(const char* name, const char* text, uint32_t length) {
  uint32_t i = 0;
  while (i < length && name[i] == text[i]) ++i;
  // The name must end here too, or "k" would match the start of "kh".
  return i == length && name[i] == 0;
}

// "s+k+y" (letter names without "+" of their own) as a key.
constexpr uint32_t KeyOfNames(const char* names) {
  uint8_t letters[3] = {};
  uint32_t count = 0;
  const char* start = names;
  for (const char* c = names;; ++c) {
    // A part ends at a plus sign or at the end of the string; the characters from start up to here
    // are looked up as one letter name.
    if (*c != '+' && *c != 0) continue;
    const auto length = static_cast<uint32_t>(c - start);
    for (uint8_t n = 0; n < kLetterCount; ++n) {
      if (kLetterNames[n] != nullptr && SameName(kLetterNames[n], start, length)) {
        letters[count++] = n;
        break;
      }
    }
    if (*c == 0) break;
    start = c + 1;
  }
  return KeyOf(letters, count);
}

// A fixed set of keys that can be built at compile time. The keys must be in ascending order,
// which MakeKeySet sees to.
template <uint32_t N>
struct KeySet {
  uint32_t keys[N] = {};

  // Binary search for the first key that is not smaller than the one wanted.
  constexpr bool Contains(uint32_t key) const {
    uint32_t low = 0, high = N;
    while (low < high) {
      const uint32_t middle = (low + high) / 2;
      if (keys[middle] < key) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    // low equals N when all keys are smaller, so the range is tested before the element is read.
    return low < N && keys[low] == key;
  }
};

template <uint32_t N>
constexpr KeySet<N> MakeKeySet(const char* const (&names)[N], uint32_t prefix_letter = 0) {
  KeySet<N> set{};
  // The prefix letter goes above the three six-bit places, at bit 18. For prefix g (2) before c
  // (5) the key is 2 << 18 | 6 = 524294. IsPrefixOf must pack its key in the same way.
  for (uint32_t i = 0; i < N; ++i) set.keys[i] = (prefix_letter << 18) | KeyOfNames(names[i]);
  // Contains relies on this order, so the name lists can be written in any order.
  for (uint32_t i = 1; i < N; ++i) {  // insertion sort
    for (uint32_t j = i; j > 0 && set.keys[j - 1] > set.keys[j]; --j) {
      const uint32_t key = set.keys[j];
      set.keys[j] = set.keys[j - 1];
      set.keys[j - 1] = key;
    }
  }
  return set;
}

// Stacks that EWTS writes without "+".
constexpr const char* kPlainStackNames[] = {
    "b+l",   "b+r",    "b+y",   "c+w",   "d+r",   "d+r+w", "d+w",   "dz+r",  "g+l",  "g+r",
    "g+r+w", "g+w",    "g+y",   "h+r",   "h+w",   "k+l",   "k+r",   "k+w",   "k+y",  "kh+r",
    "kh+w",  "kh+y",   "l+b",   "l+c",   "l+d",   "l+g",   "l+h",   "l+j",   "l+k",  "l+ng",
    "l+p",   "l+t",    "l+w",   "m+r",   "m+y",   "n+r",   "ny+w",  "p+r",   "p+y",  "ph+r",
    "ph+y",  "ph+y+w", "r+b",   "r+d",   "r+dz",  "r+g",   "r+g+w", "r+g+y", "r+j",  "r+k",
    "r+k+y", "r+l",    "r+m",   "r+m+y", "r+n",   "r+ng",  "r+ny",  "r+t",   "r+ts", "r+ts+w",
    "r+w",   "s+b",    "s+b+r", "s+b+y", "s+d",   "s+g",   "s+g+r", "s+g+y", "s+k",  "s+k+r",
    "s+k+y", "s+l",    "s+m",   "s+m+r", "s+m+y", "s+n",   "s+n+r", "s+ng",  "s+ny", "s+p",
    "s+p+r", "s+p+y",  "s+r",   "s+t",   "s+ts",  "s+w",   "sh+r",  "sh+w",  "t+r",  "t+w",
    "th+r",  "ts+w",   "tsh+w", "z+l",   "z+w",   "zh+w",
};
// Used twice: Write leaves out the plus signs for these stacks, and SettleDot looks here for a
// prefix and root that would read as one stack.
constexpr auto kPlainStacks = MakeKeySet(kPlainStackNames);

// The letters or stacks that may follow each prefix.
constexpr const char* kAfterGa[] = {"c", "ny", "t", "d", "n", "ts", "zh", "z", "y", "sh", "s"};
constexpr const char* kAfterDa[] = {"k",   "g",   "ng",  "p",   "b",   "m",   "k+y", "g+y",
                                    "p+y", "b+y", "m+y", "k+r", "g+r", "p+r", "b+r"};
constexpr const char* kAfterBa[] = {
    "k",     "g",     "c",    "t",   "d",   "ts",   "zh",    "z",     "sh",    "s",
    "r",     "l",     "k+y",  "g+y", "k+r", "g+r",  "r+l",   "s+l",   "r+k",   "r+g",
    "r+ng",  "r+j",   "r+ny", "r+t", "r+d", "r+n",  "r+ts",  "r+dz",  "s+k",   "s+g",
    "s+ng",  "s+ny",  "s+t",  "s+d", "s+n", "s+ts", "r+k+y", "r+g+y", "s+k+y", "s+g+y",
    "s+k+r", "s+g+r", "l+d",  "l+t", "k+l", "s+r",  "z+l",   "s+w"};
constexpr const char* kAfterMa[] = {"kh", "g",   "ng", "ch",   "j",   "ny",   "th", "d",
                                    "n",  "tsh", "dz", "kh+y", "g+y", "kh+r", "g+r"};
constexpr const char* kAfterAChung[] = {"kh",   "g",   "ch",  "j",    "th",  "d",    "ph",
                                        "b",    "tsh", "dz",  "kh+y", "g+y", "ph+y", "b+y",
                                        "kh+r", "g+r", "d+r", "ph+r", "b+r"};
// Letter numbers, that is, indexes into kLetterNames. kLetterBa has the same value as kLetterB.
constexpr uint8_t kLetterGa = 0x02, kLetterDa = 0x11, kLetterBa = 0x16, kLetterMa = 0x18,
                  kLetterAChung = 0x20;
constexpr auto kAfterGaSet = MakeKeySet(kAfterGa, kLetterGa);
constexpr auto kAfterDaSet = MakeKeySet(kAfterDa, kLetterDa);
constexpr auto kAfterBaSet = MakeKeySet(kAfterBa, kLetterBa);
constexpr auto kAfterMaSet = MakeKeySet(kAfterMa, kLetterMa);
constexpr auto kAfterAChungSet = MakeKeySet(kAfterAChung, kLetterAChung);

// key is the stack after the prefix, as packed by KeyWithoutWa. kNoKey means that stack has no
// letters left or too many to be listed, and then nothing counts as its prefix.
bool IsPrefixOf(uint8_t prefix, uint32_t key) {
  if (key == kNoKey) return false;
  const uint32_t full = (static_cast<uint32_t>(prefix) << 18) | key;
  switch (prefix) {
    case kLetterGa:
      return kAfterGaSet.Contains(full);
    case kLetterDa:
      return kAfterDaSet.Contains(full);
    case kLetterBa:
      return kAfterBaSet.Contains(full);
    case kLetterMa:
      return kAfterMaSet.Contains(full);
    case kLetterAChung:
      return kAfterAChungSet.Contains(full);
    default:
      return false;
  }
}

constexpr uint8_t kLetterNga = 0x04, kLetterNa = 0x13, kLetterRa = 0x22, kLetterLa = 0x23,
                  kLetterSa = 0x26, kLetterRetroNa = 0x0E, kLetterRetroTa = 0x0A;

// Tells only whether the letter may be a suffix; whether it is one depends on its place, which
// SettleSuffixes and EndSyllable judge.
constexpr bool IsSuffix(uint8_t letter) {
  switch (letter) {
    case kLetterAChung:
    case kLetterGa:
    case kLetterNga:
    case kLetterDa:
    case kLetterNa:
    case kLetterBa:
    case kLetterMa:
    case kLetterRa:
    case kLetterLa:
    case kLetterSa:
    case kLetterRetroNa:
    case kLetterRetroTa:
      return true;
    default:
      return false;
  }
}

// sa may follow the suffixes ga, nga, ba and ma; da may follow na, ra and la.
constexpr bool IsSecondSuffix(uint8_t letter, uint8_t before) {
  if (letter == kLetterSa) {
    return before == kLetterGa || before == kLetterNga || before == kLetterBa ||
           before == kLetterMa;
  }
  if (letter == kLetterDa) return before == kLetterNa || before == kLetterRa || before == kLetterLa;
  return false;
}

// Three letters that can each be prefix, root and second suffix or root,
// suffix and second suffix: which is the root, by usage.
int AmbiguousRoot(uint8_t first, uint8_t second, uint8_t third) {
  struct Entry {
    uint8_t letters[3];
    // Index of the root among the three stacks, 0 or 1. EndSyllable also uses root + 1 as an
    // index, so 2 would run past the third stack.
    int root;
  };
  static constexpr Entry kEntries[] = {
      {{kLetterDa, kLetterGa, kLetterSa}, 1},     {{kLetterDa, kLetterMa, kLetterSa}, 1},
      {{kLetterDa, kLetterNga, kLetterSa}, 0},    {{kLetterAChung, kLetterGa, kLetterSa}, 1},
      {{kLetterAChung, kLetterBa, kLetterSa}, 1}, {{kLetterMa, kLetterNga, kLetterSa}, 0},
      {{kLetterMa, kLetterGa, kLetterSa}, 0},     {{kLetterBa, kLetterGa, kLetterSa}, 0},
      {{kLetterDa, kLetterBa, kLetterSa}, 1},
  };
  for (const Entry& entry : kEntries) {
    if (entry.letters[0] == first && entry.letters[1] == second && entry.letters[2] == third) {
      return entry.root;
    }
  }
  return 1;  // unknown: taken as the middle one
}

// The stack's letters without the wa-zur below the first, for the prefix
// rules.
uint32_t KeyWithoutWa(const TibetanToEwts::Stack& stack) {
  uint8_t letters[3];
  uint32_t count = 0;
  for (uint32_t i = 0; i < stack.letter_count; ++i) {
    // A wa that is the first letter is the base of the stack and stays. So g+r+w is looked up as
    // g+r, which may follow the prefix d.
    if (i > 0 && stack.letters[i] == kLetterW) continue;
    // Four letters or more are in no prefix list, and the array has room for three.
    if (count == 3) return kNoKey;
    letters[count++] = stack.letters[i];
  }
  return KeyOf(letters, count);
}

// Sorts out a stack's signs as EWTS writes them: LETTER A with a vowel is
// the vowel alone, A with i, u or -i one long vowel, ph and b with a tsa-phru
// f and v.
void Settle(TibetanToEwts::Stack& stack) {
  // With no letters left, Write puts out the vowel name alone: U+0F68 U+0F72 becomes "i". The
  // vowel condition matters, as Write depends on a stack without letters having a vowel.
  if (stack.letters[0] == kLetterA && stack.letter_count == 1 && stack.vowel_count > 0) {
    stack.letter_count = 0;
  }
  // Only a leading A combines, and only with the vowel right after it. U+0F71 U+0F72 gives the
  // vowels 0 and 1, which become the single vowel 2, written "I".
  if (stack.vowel_count > 1 && stack.vowels[0] == kVowelA) {
    const uint8_t second = stack.vowels[1];
    const uint8_t long_vowel = second == kVowelI           ? kVowelLongI
                               : second == kVowelU         ? kVowelLongU
                               : second == kVowelReversedI ? kVowelLongReversedI
                                                           : kNoLetter;
    if (long_vowel != kNoLetter) {
      // Closes the gap left by the second vowel; the first is overwritten with the long one below.
      for (uint32_t i = 2; i < stack.vowel_count; ++i) stack.vowels[i - 1] = stack.vowels[i];
      --stack.vowel_count;
      stack.vowels[0] = long_vowel;
    }
  }
  // Only a lone ph or b changes. On other stacks the flag stays set and Write puts out "^".
  if (stack.caret && stack.letter_count == 1 &&
      (stack.letters[0] == kLetterPh || stack.letters[0] == kLetterB)) {
    stack.letters[0] = stack.letters[0] == kLetterPh ? kLetterF : kLetterV;
    stack.caret = false;
  }
  // Remembers a bare letter, the only kind of stack that can be a prefix or suffix. It has to come
  // last, since the steps above change the letter count, the vowels and the caret.
  stack.single = stack.letter_count == 1 && stack.letters[0] != kLetterA && !stack.caret &&
                         stack.vowel_count == 0 && stack.mark_count == 0
                     ? stack.letters[0]
                     : kNoLetter;
}

// The prefix of a syllable's first stack, by the second; the dot where the
// two could be read as one stack.
void SettlePrefix(TibetanToEwts::Stack& first, const TibetanToEwts::Stack& second) {
  // Both stacks must have been through Settle, because single and the letters are read in their
  // settled form.
  first.prefix = first.single != kNoLetter && IsPrefixOf(first.single, KeyWithoutWa(second));
}

void SettleDot(TibetanToEwts::Stack& first, const TibetanToEwts::Stack& second) {
  // Stacks in the plain list have at most three letters, so a second stack of three could not form
  // one together with the prefix.
  if (!first.prefix || second.letter_count == 0 || second.letter_count > 2) return;
  uint8_t letters[3] = {first.single, second.letters[0],
                        second.letter_count > 1 ? second.letters[1] : kNoLetter};
  // Prefix g before the letter y makes the letters 2 and 33, and g+y is a plain stack. Without the
  // dot, "gya" would read as that stack, so it is written "g.ya".
  first.dot = kPlainStacks.Contains(KeyOf(letters, 1 + second.letter_count));
}

// The suffixes among a syllable's last two stacks.
void SettleSuffixes(TibetanToEwts::Stack* before_last, TibetanToEwts::Stack& last) {
  // before_last is null when the stack before the last is the syllable's first and so cannot be a
  // suffix here. The last stack keeps its suffix flag even when it also becomes a second suffix.
  last.suffix = last.single != kNoLetter && IsSuffix(last.single);
  // The stack before the last becomes a suffix only together with a second suffix after it, as
  // with g and then s; otherwise it keeps its vowel.
  if (before_last != nullptr && last.single != kNoLetter && before_last->single != kNoLetter &&
      IsSuffix(before_last->single) && IsSecondSuffix(last.single, before_last->single)) {
    last.second_suffix = true;
    before_last->suffix = true;
  }
}

}  // namespace

void TibetanToEwts::Put(const char32_t* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const char32_t c = text[i];
    // Taken before the position moves on, so the parts of a split vowel are all reported at the
    // place of the character they came from.
    const TextPosition at = next_position_;
    if (c == '\n') {
      ++next_position_.line;
      next_position_.column = 1;
    } else {
      ++next_position_.column;
    }
    // Vowels that Unicode discourages, as the letters and signs they stand for.
    switch (c) {
      case 0x0F76:  // VOWEL SIGN VOCALIC R
        Take(0x0FB2, at);
        Take(0x0F80, at);
        break;
      case 0x0F77:  // VOWEL SIGN VOCALIC RR
        Take(0x0FB2, at);
        Take(0x0F71, at);
        Take(0x0F80, at);
        break;
      case 0x0F78:  // VOWEL SIGN VOCALIC L
        Take(0x0FB3, at);
        Take(0x0F80, at);
        break;
      case 0x0F79:  // VOWEL SIGN VOCALIC LL
        Take(0x0FB3, at);
        Take(0x0F71, at);
        Take(0x0F80, at);
        break;
      case 0x0F81:  // VOWEL SIGN REVERSED II
        Take(0x0F71, at);
        Take(0x0F80, at);
        break;
      default:
        Take(c, at);
    }
  }
}

void TibetanToEwts::Finish() {
  // The open stack must join the syllable before the syllable is closed, or it would be lost. If
  // EndStack has already closed the syllable, the call below finds nothing to do.
  if (in_stack_) EndStack();
  EndSyllable();
  // Spaces are counted only outside brackets, so these stand after Tibetan text or line ends and
  // are written as "_".
  if (spaces_ > 0) WriteSpaces();
  if (in_brackets_) out_.Add(U']');
  in_brackets_ = false;
  out_.Flush();
}

void TibetanToEwts::Take(char32_t c, TextPosition at) {
  // Invalid input is reported, then goes on as the replacement character, which is handled like
  // other text that is not Tibetan.
  if (c == kInvalidInput) {
    out_.Report(ConvertProblemKind::InvalidInput, kReplacementCharacter, at);
    c = kReplacementCharacter;
  }
  const SignInfo info = SignOf(c);
  // Set when a sign finds its stack full. The stack is then closed and the sign goes on below as
  // one without a letter, but is reported as StackTooLong.
  bool too_many = false;
  if (in_stack_) {
    Stack& stack = stack_;
    switch (info.sign) {
      case Sign::Subjoined:
        if (stack.letter_count < kMaxSigns) {
          stack.letters[stack.letter_count++] = info.value;
          return;
        }
        too_many = true;
        break;
      case Sign::Vowel:
        if (stack.vowel_count < kMaxSigns) {
          stack.vowels[stack.vowel_count++] = info.value;
          return;
        }
        too_many = true;
        break;
      case Sign::Mark:
        if (stack.mark_count < kMaxSigns) {
          stack.marks[stack.mark_count++] = info.value;
          stack.visarga = stack.visarga || info.value == kMarkVisarga;
          return;
        }
        too_many = true;
        break;
      case Sign::Caret:
        stack.caret = true;
        return;
      default:
        break;
    }
    // The character does not belong to the open stack. A top letter starts the next stack of the
    // same syllable; anything else ends the syllable too, so its letters are written before the
    // character itself.
    EndStack();
    if (info.sign != Sign::Top || too_many) EndSyllable();
  }

  // Held back because the next character decides between "_" and a space inside brackets. Spaces
  // within brackets skip this and are copied further down.
  if (c == ' ' && !in_brackets_) {
    ++spaces_;
    return;
  }
  if (spaces_ > 0) {
    // Spaces before text that is not Tibetan go into its brackets.
    const bool tibetan_follows =
        info.sign == Sign::Top || info.sign == Sign::Punctuation || c == '\r' || c == '\n';
    if (tibetan_follows) {
      WriteSpaces();
    } else {
      // Two spaces and then "abc" come out as "[  abc", and the bracket stays open for what
      // follows.
      out_.Add(U'[');
      for (; spaces_ > 0; --spaces_) out_.Add(U' ');
      in_brackets_ = true;
    }
  }

  if (in_brackets_) {
    // A space is punctuation number 0 and must be excepted, or "ab cd" would be split into two
    // bracketed parts. After the closing bracket the character itself is still to be written, so
    // control goes on to the switch below.
    if (info.sign == Sign::Top || (info.sign == Sign::Punctuation && c != ' ') || c == '\r' ||
        c == '\n') {
      out_.Add(U']');
      in_brackets_ = false;
    } else {
      // A bracket in the text gets a backslash, so that it is not read as the end of the bracketed
      // part.
      if (c == '[' || c == ']') {
        out_.Add(U'\\');
        out_.Add(c);
      } else if (c >= 0x0F00 && c <= 0x0FFF) {
        // Characters of the block that the table does not know are escaped without a report; only
        // signs that need a letter are reported.
        if (info.sign != Sign::None) {
          out_.Report(
              too_many ? ConvertProblemKind::StackTooLong : ConvertProblemKind::SignWithoutLetter,
              c, at);
        }
        AddHexEscape(c);
      } else {
        out_.Add(c);
      }
      return;
    }
  }

  switch (info.sign) {
    case Sign::Top:
      // A fresh Stack clears the letters, signs and role flags of the one before.
      stack_ = Stack{};
      stack_.letters[0] = info.value;
      stack_.letter_count = 1;
      in_stack_ = true;
      return;
    case Sign::Punctuation:
      out_.AddAscii(kPunctuationNames[info.value]);
      return;
    case Sign::None:
      if (c == '\r' || c == '\n') {
        out_.Add(c);
        return;
      }
      // Dropped here without output or report; inside brackets they are copied like other
      // characters.
      if (c == 0xFEFF || c == 0x200B) return;  // byte order mark, zero width space
      if (c >= 0x0F00 && c <= 0x0FFF) {
        AddHexEscape(c);
        return;
      }
      out_.Add(U'[');
      in_brackets_ = true;
      if (c == '[' || c == ']') out_.Add(U'\\');
      out_.Add(c);
      return;
    default:  // a sign with no letter before it
      out_.Report(
          too_many ? ConvertProblemKind::StackTooLong : ConvertProblemKind::SignWithoutLetter, c,
          at);
      AddHexEscape(c);
      return;
  }
}

void TibetanToEwts::WriteSpaces() {
  for (; spaces_ > 0; --spaces_) out_.Add(U'_');
}

void TibetanToEwts::AddHexEscape(char32_t c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_.Add(U'\\');
  out_.Add(U'u');
  for (int shift = 12; shift >= 0; shift -= 4)
    out_.Add(static_cast<unsigned char>(kHex[(c >> shift) & 0xF]));
}

void TibetanToEwts::EndStack() {
  in_stack_ = false;
  // Must come before AddToSyllable, which copies the stack as it is at that moment.
  Settle(stack_);
  AddToSyllable();
  // A letter after a visarga starts a new syllable, even with no tsheg between them.
  if (stack_.visarga) EndSyllable();
}

// A syllable's first stack waits for its second, which decides its prefix;
// its last two wait for its end, which decides their suffixes; with three
// stacks only, the three decide together. A stack with two stacks after it
// (but the first) is neither, and is written.
void TibetanToEwts::AddToSyllable() {
  // held_ counts the stacks still waiting, syllable_stacks_ all stacks of the syllable so far. The
  // fourth stack is stored at index 3 before anything is written, so syllable_ needs room for
  // four.
  syllable_[held_++] = stack_;
  ++syllable_stacks_;
  if (syllable_stacks_ == 4) {
    // With three stacks after it, the first can only be prefix or root, and the second cannot be a
    // suffix, so both are final. The prefix and dot must be set before Write.
    SettlePrefix(syllable_[0], syllable_[1]);
    SettleDot(syllable_[0], syllable_[1]);
    Write(syllable_[0]);
    Write(syllable_[1]);
    syllable_[0] = syllable_[2];
    syllable_[1] = syllable_[3];
    held_ = 2;
  } else if (syllable_stacks_ > 4) {
    // Three stacks are held here and the oldest is no longer among the last two. With five stacks,
    // the first two go out at the fourth, the third goes out at the fifth, and the last two stay.
    Write(syllable_[0]);
    syllable_[0] = syllable_[1];
    syllable_[1] = syllable_[2];
    held_ = 2;
  }
}

void TibetanToEwts::EndSyllable() {
  const uint32_t count = syllable_stacks_;
  if (count == 0) return;
  Stack* stacks = syllable_;
  if (count >= 4) {
    // The prefix was settled when the fourth stack came; the two stacks still held are the last
    // two.
    SettleSuffixes(&stacks[0], stacks[1]);
  } else {
    if (count > 1) {
      SettlePrefix(stacks[0], stacks[1]);
      // With two stacks the one before the last is the first, which is left to the prefix rule;
      // null keeps it from becoming a suffix.
      SettleSuffixes(count > 2 ? &stacks[count - 2] : nullptr, stacks[count - 1]);
    }
    // One of the two letters must be the root and carry the vowel. For d and g both rules match,
    // so d loses its prefix role and the result is "dag", not "dg".
    if (count == 2 && stacks[0].prefix && stacks[1].suffix) stacks[0].prefix = false;
    // All three letters have a role and none would get the vowel, so one is made the root.
    if (count == 3 && stacks[0].prefix && stacks[1].suffix && stacks[2].second_suffix) {
      const int root = AmbiguousRoot(stacks[0].single, stacks[1].single, stacks[2].single);
      // Clears the roles that clash with the chosen root. For d, g, s the root is 1: g loses its
      // suffix role and the result is "dgas". For m, ng, s it is 0: m loses its prefix role and
      // the result is "mangs".
      stacks[root].prefix = false;
      stacks[root].suffix = false;
      stacks[root + 1].second_suffix = false;
    }
    // Has to wait until here, since the steps above may have taken the prefix role away.
    if (count > 1) SettleDot(stacks[0], stacks[1]);
  }
  for (uint32_t i = 0; i < held_; ++i) Write(stacks[i]);
  held_ = 0;
  syllable_stacks_ = 0;
}

void TibetanToEwts::Write(const Stack& stack) {
  // Stacks of four or more letters give kNoKey, which is not in the set, so they are joined with
  // plus signs.
  const bool plain = kPlainStacks.Contains(KeyOf(stack.letters, stack.letter_count));
  for (uint32_t i = 0; i < stack.letter_count; ++i) {
    if (i > 0 && !plain) out_.Add(U'+');
    out_.AddAscii(kLetterNames[stack.letters[i]]);
  }
  if (stack.caret) out_.Add(U'^');
  for (uint32_t i = 0; i < stack.vowel_count; ++i) {
    if (i > 0) out_.Add(U'+');
    out_.AddAscii(kVowelNames[stack.vowels[i]]);
  }
  // The inherent vowel is written only for a stack without vowel or side role, and not after
  // LETTER A, whose name is "a" already. The vowel test must come first: Settle leaves a stack
  // without letters only if it has a vowel, so letter_count - 1 is not reached with a count of 0.
  if (stack.vowel_count == 0 && !stack.prefix && !stack.suffix && !stack.second_suffix &&
      stack.letters[stack.letter_count - 1] != kLetterA) {
    out_.Add(U'a');
  }
  for (uint32_t i = 0; i < stack.mark_count; ++i) out_.AddAscii(kMarkNames[stack.marks[i]]);
  // Only a prefix has the dot, and a prefix has no vowels or marks, so it stands right after the
  // letter.
  if (stack.dot) out_.Add(U'.');
}

}  // namespace varnex
