#include "engine/text_keys.h"

#include "engine/acip.h"
#include "engine/context.h"
#include "engine/ewts.h"
#include "engine/jola.h"
#include "engine/keyboard_types.h"
#include "engine/keytable.h"
#include "engine/tcrc.h"
#include "engine/translator.h"

namespace varnex {

namespace {

// The text is taken a piece at a time: a syllable with the marks and
// punctuation after it, at most kMaxPieceCodePoints long, or what is left
// of a line. The keys of each piece are looked for from the composer's state
// after the pieces before it, and checked by typing them with the composer.
constexpr uint32_t kMaxPieceCodePoints = 32;
constexpr uint32_t kMaxPieceUnits = 2 * kMaxPieceCodePoints;
// The screen that a piece's keys may still change: what the syllable context
// holds, which is all that a composer erases, and a margin.
constexpr uint32_t kScreenUnits = kContextCapacity + 2 * kMaxPieceUnits;
// The search for a direct layout's keys: how deep and how many keys tried.
constexpr uint32_t kMaxSearchKeys = 3 * kMaxPieceUnits;
constexpr uint32_t kSearchBudget = 200000;
// Keys that brought the search further from a situation before, tried first
// when it comes again: a direct-mapped table of situations.
constexpr uint32_t kMemoEntries = 1 << 14;
// EWTS: keys of a piece, written out before they are typed.
constexpr uint32_t kMaxEwtsKeys = 12 * kMaxPieceUnits;

constexpr uint32_t kFirstKeyScan = 2;

// The keys in the order the search tries them when they do equally well:
// the letter rows first, so that ACIP settles a consonant with "a" rather
// than "-", then the space bar, then the rest.
constexpr uint8_t kKeyOrder[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32, 33, 34, 35,
                                 36, 37, 38, 44, 45, 46, 47, 48, 49, 50, 57, 2,  3,  4,  5,  6,
                                 7,  8,  9,  10, 11, 12, 13, 26, 27, 39, 40, 41, 43, 51, 52, 53};

struct Key {
  uint8_t scan;
  bool shift;
};

// The units at the end of the screen that a key may still change while the
// typed units before them stay: how far a composer's erasures reach back.
uint32_t ReachOf(KeyboardType type) {
  // ACIP: a growing token's text, what its merge restored, and the merge;
  // the others' combining step erases at most two units.
  return type == KeyboardType::Acip ? 6 : 2;
}

bool IsLetterOrSign(char32_t c) {
  return (c >= 0x0F40 && c <= 0x0F6C) || (c >= 0x0F71 && c <= 0x0F87) ||
         (c >= 0x0F8D && c <= 0x0FBC) || c == 0x0F35 || c == 0x0F37 || c == 0x0F39 || c == 0x0F3E ||
         c == 0x0F3F || c == 0x0FC6;
}

}  // namespace

struct TextKeys::State {
  KeyboardType kbd_type;
  TextKeySink& sink;
  Composer* compose;
  uint32_t reach;
  uint32_t (*provisional)(const uint16_t* context);
  uint32_t state_bytes;
  void (*save)(uint8_t* to);
  void (*restore)(const uint8_t* from);

  // The composer's view: the context and its own state, as the translator
  // would leave them after the keys handed out so far.
  uint16_t context[kContextCapacity] = {};
  // The end of the screen, which the keys so far typed: the text's last
  // screen_length units (of the current line).
  uint16_t screen[kScreenUnits] = {};
  uint32_t screen_length = 0;

  // The piece being gathered, code points and their columns.
  char32_t piece[kMaxPieceCodePoints] = {};
  uint64_t columns[kMaxPieceCodePoints] = {};
  uint32_t piece_length = 0;
  uint64_t line = 1;
  uint64_t column = 0;
  bool carriage_return = false;

  // The piece's target: the screen as it is, then the piece's units, each
  // unit with the index of its code point in the piece.
  uint16_t target[kScreenUnits + kMaxPieceUnits] = {};
  uint8_t target_code_point[kScreenUnits + kMaxPieceUnits] = {};
  uint32_t target_length = 0;
  bool line_ends = false;  // the piece is typed before Enter

  // The search.
  struct Memo {
    uint64_t situation;
    Key key;
  };
  Memo memo[kMemoEntries] = {};
  uint64_t situations[kMaxSearchKeys] = {};
  Key path[kMaxSearchKeys] = {};
  uint32_t tries = 0;
  uint32_t best_match = 0;

  State(KeyboardType type, bool tibetan_digits, TextKeySink& to) : kbd_type(type), sink(to) {
    compose = ComposerFor(type, tibetan_digits);
    reach = ReachOf(type);
    provisional = nullptr;
    state_bytes = 0;
    save = nullptr;
    restore = nullptr;
    if (type == KeyboardType::Acip) {
      provisional = AcipProvisionalUnits;
      state_bytes = kAcipStateBytes;
      save = SaveAcipState;
      restore = RestoreAcipState;
    } else if (type == KeyboardType::Ewts) {
      provisional = EwtsProvisionalUnits;
      state_bytes = kEwtsStateBytes;
      save = SaveEwtsState;
      restore = RestoreEwtsState;
    }
    ResetAcipState();
    ResetEwtsState();
  }

  // --- The composer's state, saved and put back around tries.
  struct Snapshot {
    uint16_t context[kContextCapacity];
    uint16_t screen_tail[kMaxPieceUnits + 16];
    uint32_t screen_length;
    uint32_t tail_from;
    alignas(
        8) uint8_t composer[kEwtsStateBytes > kAcipStateBytes ? kEwtsStateBytes : kAcipStateBytes];
  };

  void Save(Snapshot& to) const {
    const uint32_t length = TextLength(context);
    for (uint32_t i = 0; i <= length; ++i) to.context[i] = context[i];
    to.screen_length = screen_length;
    // A key erases at most the context; keep what it may overwrite.
    const uint32_t keep = length + 16 < screen_length ? length + 16 : screen_length;
    const uint32_t room = static_cast<uint32_t>(sizeof to.screen_tail / sizeof to.screen_tail[0]);
    const uint32_t tail = keep < room ? keep : room;
    to.tail_from = screen_length - tail;
    for (uint32_t i = 0; i < tail; ++i) to.screen_tail[i] = screen[to.tail_from + i];
    if (save != nullptr) save(to.composer);
  }

  void Restore(const Snapshot& from) {
    uint32_t i = 0;
    for (; from.context[i] != 0; ++i) context[i] = from.context[i];
    context[i] = 0;
    screen_length = from.screen_length;
    for (uint32_t j = from.tail_from; j < screen_length; ++j) {
      screen[j] = from.screen_tail[j - from.tail_from];
    }
    if (restore != nullptr) restore(from.composer);
  }

  // Types one key with the composer, as the translator does; false when it
  // erased more than the screen holds or would overflow it.
  bool Type(Key key) {
    uint16_t output[kOutputBufferUnits] = {};
    uint32_t count = 0;
    compose(key.shift ? 1 : 0, key.scan, context, output, &count);
    if (count > screen_length) return false;
    screen_length -= count;
    for (uint32_t i = 0; output[i] != 0; ++i) {
      if (screen_length == kScreenUnits) return false;
      screen[screen_length++] = output[i];
    }
    return true;
  }

  // How many units at the start of the screen equal the target's.
  uint32_t Matched() const {
    uint32_t i = 0;
    while (i < screen_length && i < target_length && screen[i] == target[i]) ++i;
    return i;
  }

  bool Done() const {
    uint32_t length = screen_length;
    if (line_ends && provisional != nullptr) {
      const uint32_t pending = provisional(context);
      if (pending > length) return false;
      length -= pending;
    }
    if (length != target_length) return false;
    for (uint32_t i = 0; i < length; ++i) {
      if (screen[i] != target[i]) return false;
    }
    return true;
  }

  // --- The direct layouts and ACIP: a search over the keys, led by how
  // much of the target each key leaves on screen.
  struct Candidate {
    Key key;
    uint32_t matched;
    uint32_t extra;
    bool closer;
    bool remembered;
    uint64_t situation;  // after the key
  };

  // How close the screen has come to the target: the units that match it,
  // and the units after them.
  struct Closeness {
    uint32_t matched;
    uint32_t extra;
    bool Beats(const Closeness& other) const {
      return matched > other.matched || (matched == other.matched && extra < other.extra);
    }
  };

  // Depth-first, the keys that bring the screen closer to the target than
  // it ever was on the way here first: more of it typed, or as much with
  // fewer units after it. Keys that do not are tried only while fewer than
  // patience of them came in a row (a halanta waits for its letter, KA for
  // the H of KHA).
  bool Search(uint32_t depth, Closeness best, uint32_t waited, uint32_t patience, uint32_t* keys) {
    if (Done()) {
      *keys = depth;
      return true;
    }
    if (depth == kMaxSearchKeys || depth > 3 * (target_length - fixed_length) + 4 ||
        tries > kSearchBudget) {
      return false;
    }
    const uint64_t situation = Situation(Matched());
    situations[depth] = situation;
    const Memo& remembered = memo[situation % kMemoEntries];
    Snapshot here;
    Save(here);
    Candidate candidates[2 * kKeyTableRows];
    uint32_t count = 0;
    for (int shift = 0; shift < 2; ++shift) {
      for (const uint8_t scan : kKeyOrder) {
        if (!HasEnglish(shift != 0, scan)) continue;
        const Key key{scan, shift != 0};
        ++tries;
        const bool typed = Type(key);
        const uint32_t matched = Matched();
        const uint32_t extra = screen_length - matched;
        // Only the last units of the screen may still change: the key is of
        // no use when it leaves more than those that differ from the target.
        const bool closer = Closeness{matched, extra}.Beats(best);
        const bool useful = typed && extra <= reach && (closer || waited + 1 < patience);
        // Keys that lead where the search is, or where another key leads,
        // have the same future: only the first is tried.
        const uint64_t reached = useful ? Situation(matched) : 0;
        Restore(here);
        if (!useful || reached == situation) continue;
        bool seen = false;
        for (uint32_t i = 0; i < count && !seen; ++i) seen = candidates[i].situation == reached;
        if (seen) continue;
        if (matched > best_match) best_match = matched;
        candidates[count++] = {key, matched, extra, closer, false, reached};
      }
    }
    // The key that worked here before first; then closer ones; then more of
    // the target, then fewer units beyond it.
    for (uint32_t i = 0; i < count && remembered.situation == situation; ++i) {
      if (candidates[i].key.scan == remembered.key.scan &&
          candidates[i].key.shift == remembered.key.shift) {
        candidates[i].remembered = true;
      }
    }
    for (uint32_t i = 1; i < count; ++i) {
      const Candidate moving = candidates[i];
      uint32_t j = i;
      for (; j > 0 && !Before(candidates[j - 1], moving); --j) candidates[j] = candidates[j - 1];
      candidates[j] = moving;
    }
    for (uint32_t i = 0; i < count; ++i) {
      Type(candidates[i].key);
      path[depth] = candidates[i].key;
      const Closeness reached{candidates[i].matched, candidates[i].extra};
      if (Search(depth + 1, candidates[i].closer ? reached : best,
                 candidates[i].closer ? 0 : waited + 1, patience, keys)) {
        return true;
      }
      Restore(here);
    }
    return false;
  }

  // What the next keys depend on: the composer's state, the end of the
  // context, the screen's units after what matches, and the target's next.
  uint64_t Situation(uint32_t matched) const {
    uint64_t hash = 0xcbf29ce484222325;
    auto mix = [&hash](uint64_t value) {
      hash ^= value;
      hash *= 0x100000001b3;
    };
    const uint32_t length = TextLength(context);
    for (uint32_t i = length > 4 ? length - 4 : 0; i < length; ++i) mix(context[i]);
    mix(0x10000);
    for (uint32_t i = matched; i < screen_length; ++i) mix(screen[i]);
    mix(0x10001);
    for (uint32_t i = matched; i < matched + 2 && i < target_length; ++i) mix(target[i]);
    if (save != nullptr) {
      uint8_t bytes[kEwtsStateBytes > kAcipStateBytes ? kEwtsStateBytes : kAcipStateBytes];
      save(bytes);
      for (uint32_t i = 0; i < state_bytes; ++i) mix(bytes[i]);
    }
    return hash | 1;  // 0: an empty entry
  }

  static bool Before(const Candidate& a, const Candidate& b) {
    if (a.remembered != b.remembered) return a.remembered;
    if (a.closer != b.closer) return a.closer;
    if (a.matched != b.matched) return a.matched > b.matched;
    return a.extra <= b.extra;
  }

  uint32_t fixed_length = 0;  // target units before the piece: the screen at its start

  // --- EWTS: the piece written as EWTS, in a few ways, the first that types
  // it exactly; escapes always do.
  char ewts[kMaxEwtsKeys] = {};
  uint32_t ewts_length = 0;

  void AddEwts(const char* keys) {
    for (; *keys != 0; ++keys) {
      if (ewts_length < kMaxEwtsKeys) ewts[ewts_length++] = *keys;
    }
  }

  void AddEwtsChar(char c) {
    if (ewts_length < kMaxEwtsKeys) ewts[ewts_length++] = c;
  }

  void AddEscape(char32_t c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const bool wide = c > 0xFFFF;
    AddEwts(wide ? "\\U" : "\\u");
    for (int shift = wide ? 28 : 12; shift >= 0; shift -= 4) AddEwtsChar(kHex[(c >> shift) & 15]);
  }

  // The keys that type ch on a US keyboard, or false.
  static bool KeyOf(char ch, Key* key) {
    for (uint32_t scan = kFirstKeyScan; scan < kKeyTableRows; ++scan) {
      for (int shift = 0; shift < 2; ++shift) {
        if (KeyToAscii(shift, scan) == ch) {
          *key = {static_cast<uint8_t>(scan), shift != 0};
          return true;
        }
      }
    }
    return false;
  }

  // Types the EWTS keys written so far, from the piece's start (the state
  // here); true when the screen is then the target up to units end.
  bool TypeEwtsUpTo(const Snapshot& here, uint32_t end) {
    Restore(here);
    for (uint32_t i = 0; i < ewts_length; ++i) {
      Key key;
      if (!KeyOf(ewts[i], &key) || !Type(key)) return false;
    }
    if (screen_length != end) return false;
    for (uint32_t i = 0; i < end; ++i) {
      if (screen[i] != target[i]) return false;
    }
    return true;
  }

  // The EwtsTable row of kind whose text (or subjoined text) is exactly
  // units[0..n).
  static const EwtsTableRow* EwtsRowOf(const uint16_t* units, uint32_t n, bool subjoined,
                                       EwtsKind kind) {
    for (const EwtsTableRow& row : EwtsTable) {
      if (row.kind != kind) continue;
      const uint16_t* text = subjoined ? row.subjoined : row.text;
      uint32_t length = 0;
      while (length < kEwtsTextUnits && text[length] != 0) ++length;
      if (length != n) continue;
      uint32_t i = 0;
      while (i < n && text[i] == units[i]) ++i;
      if (i == n) return &row;
    }
    return nullptr;
  }

  // The units of one stack from units[i] on: a letter (or LETTER A, written
  // as its vowel) and the subjoined letters, vowels and marks after it.
  // Writes it (plus: "+" between its letters, or the syllable rules stack
  // them; vowel_a: "a" for a stack without vowel sign) and returns the index
  // after it, or i when no stack starts there.
  uint32_t WriteStack(const uint16_t* units, uint32_t i, uint32_t length, bool plus, bool vowel_a) {
    const EwtsTableRow* base = nullptr;
    uint32_t j = i;
    if (i + 1 < length) base = EwtsRowOf(&units[i], 2, false, EwtsKind::Consonant);
    if (base != nullptr) {
      j = i + 2;
    } else if ((base = EwtsRowOf(&units[i], 1, false, EwtsKind::Consonant)) != nullptr) {
      j = i + 1;
    }
    const bool letter_a = base == nullptr && units[i] == 0x0F68;
    if (base == nullptr && !letter_a) return i;
    if (letter_a) {
      ++j;
    } else {
      AddEwts(base->key);
      for (; j < length; ++j) {
        const EwtsTableRow* sub = EwtsRowOf(&units[j], 1, true, EwtsKind::Consonant);
        if (sub == nullptr) break;
        if (plus) AddEwtsChar('+');
        AddEwts(sub->key);
      }
    }
    bool vowel = false;
    while (j < length) {
      uint32_t n = 2;
      const EwtsTableRow* sign =
          j + 1 < length ? EwtsRowOf(&units[j], 2, false, EwtsKind::Vowel) : nullptr;
      if (sign == nullptr) {
        n = 1;
        sign = EwtsRowOf(&units[j], 1, false, EwtsKind::Vowel);
      }
      if (sign == nullptr) break;
      if (vowel) AddEwtsChar('+');
      AddEwts(sign->key);
      vowel = true;
      j += n;
    }
    if (!vowel && (letter_a || vowel_a)) AddEwtsChar('a');
    for (; j < length; ++j) {
      const EwtsTableRow* mark = EwtsRowOf(&units[j], 1, false, EwtsKind::Mark);
      if (mark == nullptr) break;
      AddEwts(mark->key);
    }
    return j;
  }

  static bool IsLatin(uint16_t unit) {
    return unit > 0x20 && unit < 0x7F && unit != '[' && unit != ']' && unit != '\\';
  }

  // The escape of the code point at units[i]; returns the index after it.
  uint32_t WriteEscape(const uint16_t* units, uint32_t i, uint32_t length) {
    char32_t c = units[i];
    uint32_t n = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      n = 2;
    }
    AddEscape(c);
    return i + n;
  }

  // Writes the piece item by item (a stack, a punctuation mark, a run of
  // Latin text, any other character), each in the first way that, typed
  // after the items before it, shows the target up to its end: its letters
  // as they are, then with "a" where it has no vowel sign, then with "+"
  // between them, each also with "." before it; at last escaped.
  bool FindEwtsKeys(uint32_t* keys) {
    Snapshot here;
    Save(here);
    const uint32_t start = fixed_length;
    const uint16_t* units = target + start;
    const uint32_t length = target_length - start;
    ewts_length = 0;
    for (uint32_t i = 0; i < length;) {
      const uint32_t written = ewts_length;
      uint32_t next = i;
      bool typed = false;
      for (int way = 0; way < 6 && !typed; ++way) {
        ewts_length = written;
        if (way % 2 == 1) AddEwtsChar('.');
        next = WriteStack(units, i, length, way >= 4, way / 2 == 1);
        if (next == i) break;  // no stack
        typed = TypeEwtsUpTo(here, start + next);
      }
      if (!typed && next == i) {  // punctuation or Latin text
        ewts_length = written;
        const uint16_t unit = units[i];
        const uint16_t before = i > 0 ? units[i - 1] : (start > 0 ? target[start - 1] : 0);
        const bool after_shad = before == 0x0F0D || before == 0x0F0E;
        const EwtsTableRow* mark = EwtsRowOf(&units[i], 1, false, EwtsKind::Punctuation);
        next = i + 1;
        if ((unit == 0x0F0B && !after_shad) || (unit == 0x0020 && after_shad)) {
          AddEwtsChar(' ');
        } else if (mark != nullptr && unit != 0x0F0B && unit != 0x0020) {
          AddEwts(mark->key);
        } else if (unit == 0x0020) {
          AddEwtsChar('_');
        } else if (IsLatin(unit)) {
          AddEwtsChar('[');
          for (next = i; next < length && IsLatin(units[next]); ++next) {
            AddEwtsChar(static_cast<char>(units[next]));
          }
          AddEwtsChar(']');
        }
        typed = ewts_length > written && TypeEwtsUpTo(here, start + next);
      }
      if (!typed) {
        ewts_length = written;
        next = WriteEscape(units, i, length);
        if (!TypeEwtsUpTo(here, start + next)) {
          Restore(here);
          best_match = start + i;
          return false;
        }
      }
      i = next;
    }
    if (!Done()) {
      Restore(here);
      best_match = start;
      return false;
    }
    *keys = ewts_length;
    return true;
  }

  // --- Pieces.
  bool FindKeys(uint32_t* keys) {
    tries = 0;
    best_match = fixed_length;
    if (kbd_type == KeyboardType::Ewts) return FindEwtsKeys(keys);
    Snapshot here;
    Save(here);
    for (uint32_t patience = 1; patience <= 3; ++patience) {
      tries = 0;
      const uint32_t matched = Matched();
      if (Search(0, Closeness{matched, screen_length - matched}, 0, patience, keys)) {
        for (uint32_t i = 0; i < *keys; ++i)
          memo[situations[i] % kMemoEntries] = {situations[i], path[i]};
        return true;
      }
      Restore(here);
    }
    return false;
  }

  void BuildTarget() {
    fixed_length = screen_length;
    for (uint32_t i = 0; i < screen_length; ++i) target[i] = screen[i];
    target_length = screen_length;
    for (uint32_t i = 0; i < piece_length; ++i) {
      uint16_t units[2];
      const uint32_t n = Utf16Units(piece[i], units);
      for (uint32_t j = 0; j < n; ++j) {
        target_code_point[target_length] = static_cast<uint8_t>(i);
        target[target_length++] = units[j];
      }
    }
  }

  void DropCodePoint(uint32_t index) {
    for (uint32_t i = index + 1; i < piece_length; ++i) {
      piece[i - 1] = piece[i];
      columns[i - 1] = columns[i];
    }
    --piece_length;
  }

  // Finds and hands out the keys of the gathered piece; a code point that
  // keeps the piece from being typed is reported and left out.
  void TypePiece(bool before_enter) {
    line_ends = before_enter;
    while (piece_length > 0) {
      BuildTarget();
      uint32_t keys = 0;
      if (FindKeys(&keys)) {
        for (uint32_t i = 0; i < keys; ++i) {
          const Key key = kbd_type == KeyboardType::Ewts ? KeyFromEwts(i) : path[i];
          sink.Key({key.scan, key.shift, KeyToAscii(key.shift ? 1 : 0, key.scan)});
        }
        break;
      }
      // The first unit that no try reached.
      uint32_t bad = best_match > fixed_length ? best_match : fixed_length;
      if (bad >= target_length) bad = target_length - 1;
      const uint32_t index = target_code_point[bad];
      sink.Untypeable(piece[index], line, columns[index]);
      DropCodePoint(index);
    }
    piece_length = 0;
    KeepScreenTail();
  }

  Key KeyFromEwts(uint32_t i) const {
    Key key{0, false};
    KeyOf(ewts[i], &key);
    return key;
  }

  // Only what the context holds can still change on screen: the rest goes.
  void KeepScreenTail() {
    const uint32_t length = TextLength(context);
    const uint32_t keep = length + 8 < screen_length ? length + 8 : screen_length;
    const uint32_t drop = screen_length - keep;
    for (uint32_t i = 0; i < keep; ++i) screen[i] = screen[drop + i];
    screen_length = keep;
  }

  void EndLine() {
    TypePiece(true);
    if (provisional != nullptr) {
      const uint32_t pending = provisional(context);
      screen_length -= pending < screen_length ? pending : screen_length;
    }
    context[0] = 0;  // the translator ends the syllable at Enter
    screen_length = 0;
    sink.Key({kTextKeyEnterScanCode, false, '\n'});
    ++line;
    column = 0;
  }

  void Put(char32_t c) {
    if (carriage_return) {
      carriage_return = false;
      if (c != U'\n') AddToPiece(U'\r');
    }
    if (c == U'\r') {
      carriage_return = true;
      return;
    }
    if (c == U'\n') {
      EndLine();
      return;
    }
    AddToPiece(c);
  }

  void AddToPiece(char32_t c) {
    ++column;
    if (piece_length > 0) {
      const bool piece_has_ended = !IsLetterOrSign(piece[piece_length - 1]) && IsLetterOrSign(c);
      if (piece_has_ended || piece_length == kMaxPieceCodePoints) TypePiece(false);
    }
    piece[piece_length] = c;
    columns[piece_length] = column;
    ++piece_length;
  }

  void Finish() {
    if (carriage_return) {
      carriage_return = false;
      AddToPiece(U'\r');
    }
    TypePiece(false);
    context[0] = 0;
    screen_length = 0;
    line = 1;
    column = 0;
    ResetAcipState();
    ResetEwtsState();
  }
};

TextKeys::TextKeys(int32_t kbd_type, bool tibetan_digits, TextKeySink& sink)
    : state_(new State(TypedKeyboardType(kbd_type), tibetan_digits, sink)) {}

TextKeys::~TextKeys() {
  delete state_;
}

void TextKeys::Put(char32_t code_point) {
  state_->Put(code_point);
}

void TextKeys::Finish() {
  state_->Finish();
}

}  // namespace varnex
