#include "engine/acip.h"

#include "engine/combine.h"
#include "engine/keytable.h"
#include "engine/state_copy.h"

namespace varnex {

#define ACIP_LITERAL(c)        \
  {                            \
    {c}, {                     \
      static_cast<uint16_t>(c) \
    }                          \
  }

constexpr AcipTableRow AcipTable[kAcipRows + 1] = {
    // Three-character keys.
    {"dzh", {0x0F5C, 0x0F84}},
    {"kSH", {0x0F69, 0x0F84}},
    // Two-character keys.
    {"'i", {0x0F73}},
    {"'u", {0x0F75}},
    {"'I", {0x0F81}},
    {"ee", {0x0F7B}},
    {"oo", {0x0F7D}},
    {"kh", {0x0F41, 0x0F84}},
    {"gh", {0x0F43, 0x0F84}},
    {"ng", {0x0F44, 0x0F84}},
    {"ch", {0x0F46, 0x0F84}},
    {"ny", {0x0F49, 0x0F84}},
    {"Th", {0x0F4B, 0x0F84}},
    {"TH", {0x0F4B, 0x0F84}},
    {"Dh", {0x0F4D, 0x0F84}},
    {"DH", {0x0F4D, 0x0F84}},
    {"th", {0x0F50, 0x0F84}},
    {"dh", {0x0F52, 0x0F84}},
    {"ph", {0x0F55, 0x0F84}},
    {"bh", {0x0F57, 0x0F84}},
    {"tz", {0x0F59, 0x0F84}},
    {"ts", {0x0F5A, 0x0F84}},
    {"dz", {0x0F5B, 0x0F84}},
    {"zh", {0x0F5E, 0x0F84}},
    {"sh", {0x0F64, 0x0F84}},
    {"SH", {0x0F65, 0x0F84}},
    {"kS", {0x0F69, 0x0F84}},
    // One-character keys.
    {" ", {0x0F0B}},
    {"k", {0x0F40, 0x0F84}},
    {"g", {0x0F42, 0x0F84}},
    {"c", {0x0F45, 0x0F84}},
    {"j", {0x0F47, 0x0F84}},
    {"t", {0x0F4F, 0x0F84}},
    {"d", {0x0F51, 0x0F84}},
    {"n", {0x0F53, 0x0F84}},
    {"p", {0x0F54, 0x0F84}},
    {"b", {0x0F56, 0x0F84}},
    {"m", {0x0F58, 0x0F84}},
    {"w", {0x0F5D, 0x0F84}},
    {"z", {0x0F5F, 0x0F84}},
    {"'", {0x0F60, 0x0F84}},
    {"\"", {0x0F60, 0x0F84}},
    {"y", {0x0F61, 0x0F84}},
    {"r", {0x0F62, 0x0F84}},
    {"l", {0x0F63, 0x0F84}},
    {"s", {0x0F66, 0x0F84}},
    {"h", {0x0F67, 0x0F84}},
    {"a", {0x0F68, 0x0F84}},
    {"i", {0x0F72}},
    {"u", {0x0F74}},
    {"e", {0x0F7A}},
    {"o", {0x0F7C}},
    {"v", {0x0FAD, 0x0F84}},
    {"S", {0x0F65, 0x0F84}},
    {"T", {0x0F4A, 0x0F84}},
    {"D", {0x0F4C, 0x0F84}},
    {"N", {0x0F4E, 0x0F84}},
    {"I", {0x0F80}},
    {"H", {0x0FB7}},
    {"M", {0x0F7E}},
    {"&", {0x0F85}},
    {"*", {0x0F04, 0x0F05}},
    {"#", {0x0F04, 0x0F05, 0x0F05}},
    {"\\", {0x0F84}},
    {"+", {}},
    {"^", {0x0F38}},
    {":", {0x0F7F}},
    {",", {0x0F0D}},
    {"`", {0x0F08}},
    {"O", {0x0F37}},
    {"%", {0x0F35}},
    {";", {0x0F11}},
    // Keys that type their own character.
    ACIP_LITERAL('~'),
    ACIP_LITERAL('!'),
    ACIP_LITERAL('@'),
    ACIP_LITERAL('$'),
    ACIP_LITERAL('('),
    ACIP_LITERAL(')'),
    ACIP_LITERAL('='),
    ACIP_LITERAL('_'),
    ACIP_LITERAL('|'),
    ACIP_LITERAL('['),
    ACIP_LITERAL(']'),
    ACIP_LITERAL('{'),
    ACIP_LITERAL('}'),
    ACIP_LITERAL('<'),
    ACIP_LITERAL('>'),
    ACIP_LITERAL('.'),
    ACIP_LITERAL('?'),
    ACIP_LITERAL('0'),
    ACIP_LITERAL('1'),
    ACIP_LITERAL('2'),
    ACIP_LITERAL('3'),
    ACIP_LITERAL('4'),
    ACIP_LITERAL('5'),
    ACIP_LITERAL('6'),
    ACIP_LITERAL('7'),
    ACIP_LITERAL('8'),
    ACIP_LITERAL('9'),
    // Terminating row.
    {"", {}},
};

#undef ACIP_LITERAL

constexpr char AcipTerminators[] = " eiouI&*#\\^:,`O%;~!@$()_=|[]{}<>./?0123456789";

namespace {

constexpr uint32_t KeyLength(const char* key) {
  uint32_t length = 0;
  while (key[length] != 0) ++length;
  return length;
}

constexpr uint32_t RowTextLength(const AcipTableRow& row) {
  uint32_t length = 0;
  while (length < kOutputBufferUnits && row.text[length] != 0) ++length;
  return length;
}

// The index over AcipTable, derived from it at compile time: for each key
// length and first character the first row with such a key, and from each row
// the next one with the same length and first character. A lookup compares
// only the keys that can match, and at most three of them.
constexpr uint32_t kAcipMaxKeyLength = 3;  // the longest key of the table
constexpr uint32_t kAsciiCodes = 128;
constexpr uint8_t kNoRow = 0xFF;
struct AcipKeyIndex {
  uint8_t first_row[kAcipMaxKeyLength + 1][kAsciiCodes];
  uint8_t next_row[kAcipRows];
  uint8_t text_length[kAcipRows];
};

constexpr AcipKeyIndex MakeAcipKeyIndex() {
  AcipKeyIndex index{};
  for (auto& rows : index.first_row) {
    for (uint8_t& row : rows) row = kNoRow;
  }
  // From the last row up, so that each chain runs in table order.
  for (int row = kAcipRows - 1; row >= 0; --row) {
    const uint32_t length = KeyLength(AcipTable[row].key);
    const auto first = static_cast<unsigned char>(AcipTable[row].key[0]);
    index.next_row[row] = index.first_row[length][first];
    index.first_row[length][first] = static_cast<uint8_t>(row);
    index.text_length[row] = static_cast<uint8_t>(RowTextLength(AcipTable[row]));
  }
  return index;
}

constexpr AcipKeyIndex kAcipKeyIndex = MakeAcipKeyIndex();

// A row's text is copied as kAcipTextCopyUnits units, terminator and zero
// padding included, without looking for the terminator.
constexpr uint32_t kAcipTextCopyUnits = 4;

// What the index and the copy assume of the table.
constexpr bool KeysFitTheIndex() {
  for (int row = 0; row < kAcipRows; ++row) {
    const char* key = AcipTable[row].key;
    const uint32_t length = KeyLength(key);
    if (length == 0 || length > kAcipMaxKeyLength) return false;
    for (uint32_t i = 0; i < length; ++i) {
      if (key[i] <= 0 || static_cast<unsigned char>(key[i]) >= kAsciiCodes) return false;
    }
  }
  return AcipTable[kAcipRows].key[0] == 0;
}
constexpr bool KeysAreGroupedLongestFirstAndUnique() {
  for (int row = 0; row < kAcipRows; ++row) {
    if (row > 0 && KeyLength(AcipTable[row].key) > KeyLength(AcipTable[row - 1].key)) return false;
    for (int other = 0; other < row; ++other) {
      uint32_t i = 0;
      while (AcipTable[row].key[i] != 0 && AcipTable[row].key[i] == AcipTable[other].key[i]) ++i;
      if (AcipTable[row].key[i] == AcipTable[other].key[i]) return false;
    }
  }
  return true;
}
constexpr bool TextsFitTheCopy() {
  for (const AcipTableRow& row : AcipTable) {
    const uint32_t length = RowTextLength(row);
    if (length >= kAcipTextCopyUnits) return false;
    for (uint32_t i = length; i < kOutputBufferUnits; ++i) {
      if (row.text[i] != 0) return false;
    }
  }
  return true;
}
static_assert(kAcipRows < kNoRow, "row numbers fit the index's bytes");
static_assert(KeysFitTheIndex(), "keys of 1 to kAcipMaxKeyLength ASCII characters, then the end");
static_assert(KeysAreGroupedLongestFirstAndUnique());
static_assert(TextsFitTheCopy(), "texts shorter than kAcipTextCopyUnits, zero after the end");

// The row whose key is the token of the given length, or kNoRow.
uint8_t FindAcipRow(const char* token, uint32_t length) {
  if (length == 0 || length > kAcipMaxKeyLength) return kNoRow;
  const auto first = static_cast<unsigned char>(token[0]);
  if (first >= kAsciiCodes) return kNoRow;
  for (uint8_t row = kAcipKeyIndex.first_row[length][first]; row != kNoRow;
       row = kAcipKeyIndex.next_row[row]) {
    const char* key = AcipTable[row].key;
    uint32_t i = 1;
    while (i < length && key[i] == token[i]) ++i;
    if (i == length) return row;
  }
  return kNoRow;
}

// A copy of constant size is a single move, also where no C library is linked.
void CopyRowText(uint16_t* destination, uint8_t row) {
  __builtin_memcpy(destination, AcipTable[row].text, kAcipTextCopyUnits * sizeof(uint16_t));
}

// AcipTerminators as a set of ASCII codes, derived from the string.
struct AsciiSet {
  uint64_t words[kAsciiCodes / 64] = {};

  constexpr bool Contains(char ch) const {
    const auto code = static_cast<unsigned char>(ch);
    return code < kAsciiCodes && ((words[code / 64] >> (code % 64)) & 1) != 0;
  }
};

constexpr AsciiSet MakeAsciiSet(const char* characters) {
  AsciiSet set;
  for (; *characters != 0; ++characters) {
    const auto code = static_cast<unsigned char>(*characters);
    set.words[code / 64] |= uint64_t{1} << (code % 64);
  }
  return set;
}

constexpr AsciiSet kTerminatorSet = MakeAsciiSet(AcipTerminators);

constexpr bool TerminatorSetMatchesTheString() {
  uint32_t members = 0;
  for (uint32_t code = 1; code < kAsciiCodes; ++code) {
    members += kTerminatorSet.Contains(static_cast<char>(code)) ? 1 : 0;
  }
  for (const char* ch = AcipTerminators; *ch != 0; ++ch) {
    if (*ch <= 0) return false;  // ASCII only
  }
  return members == KeyLength(AcipTerminators);  // and none twice
}
static_assert(TerminatorSetMatchesTheString());

// Per-process composer state (zero at load).
constexpr int kAcipTokenBytes = 8;
constexpr int kAcipLastOutputUnits = 34;
constexpr int kAcipMergedUnits = 2;
char AcipPendingToken[kAcipTokenBytes];
uint32_t AcipPendingLength;  // of AcipPendingToken
uint16_t AcipLastOutput[kAcipLastOutputUnits];
uint32_t AcipLastOutputLength;  // of AcipLastOutput
int32_t AcipBracketToggle;
// Context units that the pending token's merge erased (the open halanta it
// was stacked under, say), so that a growing token can be stacked again.
uint16_t AcipMergedUnits[kAcipMergedUnits];
uint32_t AcipMergedCount;

constexpr uint16_t kHalanta = 0x0F84;
constexpr uint16_t kVowelAa = 0x0F71;
constexpr uint16_t kAngKhangGyon = 0x0F3C;
constexpr uint16_t kAngKhangGyas = 0x0F3D;

void ClearLastOutput() {
  AcipLastOutput[0] = 0;
  AcipLastOutputLength = 0;
  AcipMergedCount = 0;
}

// Forgets the pending token, its text and what its merge erased.
void ClearPendingToken() {
  AcipPendingToken[0] = 0;
  AcipPendingLength = 0;
  ClearLastOutput();
}

void SetPendingToken(char ch) {
  AcipPendingToken[0] = ch;
  AcipPendingToken[1] = 0;
  AcipPendingLength = 1;
}

// The state is per process, and threads of one process may compose at once:
// each shared length is read once, so that no other thread's write between a
// test and its use can send an index out of its buffer.
void AppendToPendingToken(char ch) {
  const uint32_t length = AcipPendingLength;
  if (length + 1 >= kAcipTokenBytes) return;  // longer than any key: cannot be found
  AcipPendingToken[length] = ch;
  AcipPendingToken[length + 1] = 0;
  AcipPendingLength = length + 1;
}

}  // namespace

int LookupAcipToken(const char* token, uint16_t* output) {
  const uint8_t row = FindAcipRow(token, KeyLength(token));
  if (row == kNoRow) return 0;
  const uint32_t end = TextLength(output);
  for (uint32_t i = 0; i <= kAcipKeyIndex.text_length[row]; ++i) {
    output[end + i] = AcipTable[row].text[i];
  }
  return 1;
}

void ResetAcipState() {
  ClearPendingToken();
  AcipBracketToggle = 0;
}

#define ACIP_STATE                                                                              \
  AcipPendingToken, AcipPendingLength, AcipLastOutput, AcipLastOutputLength, AcipBracketToggle, \
      AcipMergedUnits, AcipMergedCount
static_assert(kAcipStateBytes >=
              StateObjectBytes<decltype(AcipPendingToken), decltype(AcipPendingLength),
                               decltype(AcipLastOutput), decltype(AcipLastOutputLength),
                               decltype(AcipBracketToggle), decltype(AcipMergedUnits),
                               decltype(AcipMergedCount)>());

void SaveAcipState(uint8_t* to) {
  SaveStateObjects(to, ACIP_STATE);
}

void RestoreAcipState(const uint8_t* from) {
  RestoreStateObjects(from, ACIP_STATE);
}
#undef ACIP_STATE

uint32_t AcipProvisionalUnits(const uint16_t* context) {
  const uint32_t length = TextLength(context);
  const bool consonant_pending = AcipPendingLength > 0 && AcipPendingToken[0] != '\\';
  return length > 0 && context[length - 1] == kHalanta && consonant_pending ? 1 : 0;
}

namespace {

// One call of the composer: its buffers and the context's length, which is
// measured once and then kept up to date.
struct AcipCall {
  uint16_t* context;
  uint16_t* output;
  uint32_t* count;
  uint32_t length;
};

// Erases the open halanta at the end of the context (one backspace); the
// caller's length still counts it.
[[gnu::always_inline]] inline void EraseOpenHalanta(AcipCall& call) {
  *call.count = 1;
  TruncateEnd(call.context, call.length, 1);
}

// "a" or "-" after a consonant: it keeps its inherent vowel, and the
// halanta goes.
[[gnu::always_inline]] inline void KeepInherentVowel(AcipCall& call) {
  EraseOpenHalanta(call);
  ClearPendingToken();
}

// The apostrophe or quotation mark after a consonant: its halanta becomes
// AA, and the key is the pending token ("'i" may follow).
[[gnu::always_inline]] inline void TurnHalantaIntoAa(char ch, AcipCall& call) {
  EraseOpenHalanta(call);
  call.output[0] = kVowelAa;
  call.output[1] = 0;
  SetPendingToken(ch);
  AcipLastOutput[0] = kVowelAa;
  AcipLastOutput[1] = 0;
  AcipLastOutputLength = 1;
  AcipMergedCount = 0;
  AppendToContextAt(call.context, call.length - 1, call.output);
}

// A key that ends a token, after a consonant: the consonant keeps its
// inherent vowel, and the key goes on.
[[gnu::always_inline]] inline void SettleConsonant(AcipCall& call) {
  EraseOpenHalanta(call);
  --call.length;
  ClearPendingToken();
}

// The keys that settle what the pending token left open, before anything
// is looked up; last is the context's last unit (0 for none). True when
// that is all the key does.
[[gnu::always_inline]] inline bool SettleOpenToken(char ch, uint16_t last, bool open_halanta,
                                                   AcipCall& call) {
  if (ch == 'a' || ch == '-') {
    if (open_halanta) {
      KeepInherentVowel(call);
      return true;
    }
    if (last == kVowelAa) {  // the syllable ends
      ClearPendingToken();
      call.context[0] = 0;
      return true;
    }
    return false;
  }
  if (!open_halanta) return false;
  if (ch == '\\') {  // keep the halanta, end the token
    ClearPendingToken();
    return true;
  }
  if (ch == '\'' || ch == '"') {
    TurnHalantaIntoAa(ch, call);
    return true;
  }
  if (kTerminatorSet.Contains(ch)) SettleConsonant(call);
  return false;
}

// "/" types the opening and the closing bracket mark in turn; the mark is
// not part of any syllable.
[[gnu::always_inline]] inline void TypeBracketMark(AcipCall& call) {
  call.output[0] = AcipBracketToggle == 0 ? kAngKhangGyon : kAngKhangGyas;
  call.output[1] = 0;
  AcipBracketToggle = AcipBracketToggle == 0 ? 1 : 0;
  ClearPendingToken();
  call.context[0] = 0;
}

// Extends the pending token by ch when the longer token is a key, else starts
// a new token with ch. Returns the token's row, or kNoRow (with the pending
// token emptied) when ch is no key either; *replaced_units is what the
// shorter token typed and the longer one replaces (0 for a new token).
[[gnu::always_inline]] inline uint8_t GrowPendingToken(char ch, uint32_t* replaced_units) {
  *replaced_units = 0;
  AppendToPendingToken(ch);
  uint8_t row = FindAcipRow(AcipPendingToken, AcipPendingLength);
  if (row != kNoRow) {
    *replaced_units = AcipLastOutputLength;
    return row;
  }
  SetPendingToken(ch);
  ClearLastOutput();
  row = FindAcipRow(AcipPendingToken, 1);
  if (row == kNoRow) {
    AcipPendingToken[0] = 0;
    AcipPendingLength = 0;
  }
  return row;
}

// A growing token replaces the shorter token's text. What the shorter
// token's merge erased (the halanta it was stacked under) goes back into the
// context, off screen, so the longer token is merged exactly as if it had
// been typed whole. Returns how many units went back (into restored_units).
[[gnu::always_inline]] inline uint32_t EraseShorterToken(uint32_t replaced_units, AcipCall& call,
                                                         uint16_t* restored_units) {
  if (replaced_units == 0) return 0;
  if (call.length < replaced_units) {
    *call.count = call.length;
    call.context[0] = 0;
    call.length = 0;
    return 0;
  }
  *call.count += replaced_units;
  TruncateEnd(call.context, call.length, replaced_units);
  const uint32_t restored = AcipMergedCount;
  for (uint32_t i = 0; i < restored; ++i) restored_units[i] = AcipMergedUnits[i];
  call.length = AppendToContextAt(call.context, call.length - replaced_units, restored_units);
  return restored;
}

// Merges the token's text with the context and remembers the context units
// that the merge erased, for a longer token to put back. Returns their number.
[[gnu::always_inline]] inline uint32_t MergeToken(AcipCall& call) {
  const uint32_t before_length = call.length;
  const uint16_t tail[2] = {before_length >= 2 ? call.context[before_length - 2] : uint16_t{0},
                            before_length >= 1 ? call.context[before_length - 1] : uint16_t{0}};
  const uint32_t before_count = *call.count;
  call.length = CombineWithContextAt(call.context, call.length, call.output, call.count);
  const uint32_t erased = *call.count - before_count;
  AcipMergedCount = erased;
  for (uint32_t i = 0; i < erased; ++i) AcipMergedUnits[i] = tail[2 - erased + i];
  return erased;
}

// Restored units that the merge erased were never on screen: no backspace.
// Restored units that the merge kept are not on screen either: they are typed
// again, ahead of the text (they leave the context and come back with it).
[[gnu::always_inline]] inline void RetypeRestoredUnits(const uint16_t* restored_units,
                                                       uint32_t restored, uint32_t erased,
                                                       uint32_t before_length, AcipCall& call) {
  const uint32_t off_screen = erased < restored ? erased : restored;
  *call.count -= off_screen;
  const uint32_t kept = restored - off_screen;
  if (kept == 0) return;
  if (call.length == before_length - erased) {
    TruncateEnd(call.context, call.length, kept);
    // Cut as TruncateEnd cuts: only another thread's write to the context
    // can leave fewer units than kept.
    call.length -= kept < call.length ? kept : call.length;
  }
  const uint32_t text_length = TextLength(call.output);
  for (uint32_t i = text_length + 1; i > 0; --i) call.output[i - 1 + kept] = call.output[i - 1];
  for (uint32_t i = 0; i < kept; ++i) call.output[i] = restored_units[i];
}

// Types the token of row: replaces the shorter token's text when the token
// grew, merges with the context and appends to it.
[[gnu::always_inline]] inline void TypeToken(uint8_t row, uint32_t replaced_units, AcipCall& call) {
  CopyRowText(call.output, row);
  uint16_t restored_units[kAcipMergedUnits + 1] = {};
  const uint32_t restored = EraseShorterToken(replaced_units, call, restored_units);
  CopyRowText(AcipLastOutput, row);
  AcipLastOutputLength = kAcipKeyIndex.text_length[row];
  const uint32_t before_length = call.length;
  const uint32_t erased = MergeToken(call);
  if (restored > 0) RetypeRestoredUnits(restored_units, restored, erased, before_length, call);
  AppendToContextAt(call.context, call.length, call.output);
}

}  // namespace

void ConvertToAcip(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                   uint32_t* count) {
  *count = 0;
  output[0] = 0;
  AcipCall call{context, output, count, TextLength(context)};
  if (call.length == 0) ClearPendingToken();
  const uint16_t last = call.length > 0 ? context[call.length - 1] : 0;
  const bool open_halanta = last == kHalanta;

  const char ch = KeyToAscii(shift, scan);
  if (ch == 0) {  // a key without an English character types nothing
    ClearPendingToken();
    return;
  }
  if (SettleOpenToken(ch, last, open_halanta, call)) return;
  if (ch == '/') {
    TypeBracketMark(call);
    return;
  }
  uint32_t replaced_units = 0;
  const uint8_t row = GrowPendingToken(ch, &replaced_units);
  if (row != kNoRow) TypeToken(row, replaced_units, call);
}

void ConvertToAcipTibetanDigits(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                                uint32_t* count) {
  ConvertToAcip(shift, scan, context, output, count);
  // A digit is a token of its own that no key extends and no rule combines:
  // its text is the whole output and the last unit of the context.
  if (static_cast<uint32_t>(output[0]) - '0' >= 10) return;
  const uint32_t length = TextLength(context);
  if (length > 0 && context[length - 1] == output[0]) UseTibetanDigit(&context[length - 1]);
  UseTibetanDigit(output);
}

}  // namespace varnex
