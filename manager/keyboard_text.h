// The texts the keyboard manager shows, built without the platform so they can
// be unit-tested natively: the window title, the key-button captions, the menu
// check marks and the notification tip. Text is UTF-16 in uint16_t units, the
// same units the hook library's composers use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/context.h"
#include "engine/keyboard_types.h"
#include "engine/keytable.h"
#include "engine/layout_letters.h"

// The view of the chart: the unshifted or the shifted characters.
enum KeyboardView : int32_t { kNormalView = 0, kShiftView = 1 };

// Title buffer; the longest title is 66 units.
inline constexpr size_t kTitleUnits = 128;

// "Keyboard : <mode>[ - <layout>] (<view>)    Activation Key : <key>", where the
// mode is "English" while bypass is nonzero, the layout name (JOLA, ACIP,
// EWTS, TCRC) is empty for a keyboard type other than 0 to 3 and the key name
// empty outside 0 to 2.
// Returns the title's length in units (without the terminator).
size_t BuildTitle(int32_t bypass, int32_t kbd_type, int32_t activation_key, int32_t view,
                  uint16_t (&title)[kTitleUnits]);

// The running manager's window title, and every title of the same make-up,
// starts with these 8 units; start-up matches them case-sensitively.
inline constexpr size_t kTitlePrefixUnits = 8;
bool StartsWithKeyboard(const uint16_t* title, size_t length);

// Key buttons: identifier minus kKeyButtonBase is the scan code shown.
inline constexpr int kFirstKeyButton = 1111;
inline constexpr int kLastKeyButton = 1162;
inline constexpr int kKeyButtonBase = 1109;

// Vowel signs, subjoined letters and other marks that need a base to be seen.
inline constexpr int kCombiningMarkCount = 31;
extern const uint16_t CombiningMarks[kCombiningMarkCount];
bool IsCombiningMark(uint16_t unit);

// The composer call of the hook library (XConvertToJOLA, XConvertToACIP,
// XConvertToEWTS, XConvertToTCRC).
using ComposerFunction = varnex::Composer*;
using EnglishFunction = char (*)(int32_t shift, uint32_t scan);
// Receives a new caption for a key button; buttons not passed keep theirs.
using CaptionSink = void (*)(void* sink_context, int button_id, const uint16_t* caption);

struct LabelSources {
  // By KeyboardType (engine/keyboard_types.h).
  ComposerFunction composers[varnex::kKeyboardTypeCount];
  EnglishFunction english;  // KeyToAscii
};

// Caption buffer of one key button (it doubles as the composer's context).
inline constexpr size_t kLabelUnits = 34;

// What the user's keyboard layout gives each physical key of the chart (by
// scan code), unshifted and shifted: the US key that types the same
// character (a LayoutLetters entry, kNoLetter when none does) and, for a key
// whose character no US key types, that character (0 when unknown).
struct ChartLetters {
  uint16_t us_key[varnex::kKeyTableRows][2];
  uint16_t own_character[varnex::kKeyTableRows][2];
};

// The layout's characters beyond ASCII that one key types alone or with
// Shift, per virtual key and Shift state (0 for none), from the same answer
// per character as BuildLayoutLetters takes. Latin-1 and Latin Extended-A and
// -B, where the letters of Latin keyboards lie.
using LayoutCharacters = uint16_t[256][2];
template <typename KeyOfCharacter>
void BuildLayoutCharacters(LayoutCharacters& characters, KeyOfCharacter key_of_character) {
  varnex::ReadLayoutKeys(characters, 0, 0xA0, 0x250, key_of_character,
                         [](uint16_t c) { return c; });
}

// The chart's table from the layout letters and characters (per virtual key)
// and the virtual key of each scan code (0 for none).
void BuildChartLetters(const varnex::LayoutLetters& letters, const LayoutCharacters& characters,
                       const uint8_t (&virtual_key_of_scan)[varnex::kKeyTableRows],
                       ChartLetters& chart);

// The chart's table read from a keyboard layout: key_of_character(c) as for
// BuildLayoutLetters, virtual_key_of_scan(scan) the layout's virtual key of a
// scan code (0 for none).
template <typename KeyOfCharacter, typename VirtualKeyOfScan>
void ReadChartLettersOf(KeyOfCharacter key_of_character, VirtualKeyOfScan virtual_key_of_scan,
                        ChartLetters& chart) {
  varnex::LayoutLetters letters;
  varnex::BuildLayoutLetters(letters, key_of_character);
  LayoutCharacters characters;
  BuildLayoutCharacters(characters, key_of_character);
  uint8_t virtual_keys[varnex::kKeyTableRows] = {};
  for (uint32_t scan = 1; scan < varnex::kKeyTableRows; ++scan) {
    virtual_keys[scan] = static_cast<uint8_t>(virtual_key_of_scan(scan) & 0xFF);
  }
  BuildChartLetters(letters, characters, virtual_keys, chart);
}

// Writes the captions of the key buttons 1111 to 1162 for the given mode,
// keyboard type and shift view, calling the composer once per key with a fresh
// empty context. In English mode the keys with an English character get it; in
// Tibetan mode with type 0 to 3 a key gets the composer's text ("." in front
// of a combining mark) or, when the composer gives nothing, a single space;
// with any other type nothing changes. With tibetan_digits nonzero the digit
// keys of JOLA and ACIP show the Tibetan digits that they then type.
// With letters, English mode and the transliterations (ACIP, EWTS) label each
// key as the hook library types it: from the US key that types the character
// the layout gives it. A key whose character no US key types passes the hook
// unchanged and shows that character (blank when it is not known). JOLA and
// TCRC keep the positions. Without letters every key is its US key.
void BuildKeyLabels(int32_t bypass, int32_t kbd_type, int32_t view, const LabelSources& sources,
                    CaptionSink sink, void* sink_context, int32_t tibetan_digits = 0,
                    const ChartLetters* letters = nullptr);

// Copies tip into a destination of destination_units, cut so the terminator
// fits; a null tip gives an empty one.
void CopyTip(const uint16_t* tip, uint16_t* destination, size_t destination_units);

// The notification icon's tip: the mode, the layout and what switches it,
// e.g. "Tibetan (EWTS) — Scroll Lock switches" or "English — Scroll Lock
// switches to Tibetan (JOLA)"; without the layout's or the key's name for a
// value outside their ranges. At most 63 units, so it fits the record.
inline constexpr size_t kTipUnits = 64;
size_t BuildTip(int32_t bypass, int32_t kbd_type, int32_t activation_key,
                uint16_t (&tip)[kTipUnits]);
