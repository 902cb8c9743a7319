#include "manager/keyboard_text.h"

#include "engine/keyboard_types.h"
#include "engine/keytable.h"

namespace {

// Appends a literal, keeping room for the terminator.
void Append(uint16_t (&title)[kTitleUnits], size_t& length, const char16_t* piece) {
  // A piece that does not fit is cut, and later pieces then add nothing. The length leaves out the
  // terminator.
  for (; *piece != 0 && length + 1 < kTitleUnits; ++piece) title[length++] = *piece;
  title[length] = 0;
}

const char16_t* LayoutName(int32_t kbd_type) {
  const varnex::KeyboardTypeRow* type = varnex::StoredKeyboardType(kbd_type);
  return type != nullptr ? type->title : u"";
}

const char16_t* ActivationKeyName(int32_t activation_key) {
  const varnex::LockKeyRow* key = varnex::StoredLockKey(activation_key);
  return key != nullptr ? key->title : u"";
}

}  // namespace

// With bypass 0, type 2, key 0 and the normal view the text is "Keyboard : Tibetan - EWTS (Normal)
// Activation Key : Scroll Lock". In English mode the layout is left out.
size_t BuildTitle(int32_t bypass, int32_t kbd_type, int32_t activation_key, int32_t view,
                  uint16_t (&title)[kTitleUnits]) {
  size_t length = 0;
  title[0] = 0;
  Append(title, length, u"Keyboard");
  Append(title, length, u" : ");
  if (bypass != 0) {
    Append(title, length, u"English");
  } else {
    Append(title, length, u"Tibetan");
    Append(title, length, u" - ");
    Append(title, length, LayoutName(kbd_type));
  }
  Append(title, length, view != kNormalView ? u" (Shift)" : u" (Normal)");
  Append(title, length, u"    ");
  Append(title, length, u"Activation Key");
  Append(title, length, u" : ");
  Append(title, length, ActivationKeyName(activation_key));
  return length;
}

bool StartsWithKeyboard(const uint16_t* title, size_t length) {
  static constexpr char16_t kPrefix[] = u"Keyboard";
  // The length is checked before any unit is read, so the title needs no terminator.
  if (length < kTitlePrefixUnits) return false;
  for (size_t i = 0; i < kTitlePrefixUnits; ++i) {
    if (title[i] != kPrefix[i]) return false;
  }
  return true;
}

// The last three marks break the ascending order, so the search must stay linear unless the table
// is sorted.
const uint16_t CombiningMarks[kCombiningMarkCount] = {
    0x0F71, 0x0F72, 0x0F73, 0x0F74, 0x0F75, 0x0F76, 0x0F77, 0x0F78, 0x0F79, 0x0F7A, 0x0F7B,
    0x0F7C, 0x0F7D, 0x0F7E, 0x0F80, 0x0F81, 0x0F82, 0x0F83, 0x0F84, 0x0F86, 0x0FAD, 0x0FB1,
    0x0FB2, 0x0FB3, 0x0FB7, 0x0FBA, 0x0FBB, 0x0FBC, 0x0F35, 0x0F37, 0x0F39,
};

bool IsCombiningMark(uint16_t unit) {
  for (uint16_t mark : CombiningMarks) {
    if (mark == unit) return true;
  }
  return false;
}

void BuildChartLetters(const varnex::LayoutLetters& letters, const LayoutCharacters& characters,
                       const uint8_t (&virtual_key_of_scan)[varnex::kKeyTableRows],
                       ChartLetters& chart) {
  for (uint32_t scan = 0; scan < varnex::kKeyTableRows; ++scan) {
    // A scan code mapped to key 0 gets kNoLetter and no character, which KeyOnChart reports as a
    // key that passes.
    const uint8_t key = virtual_key_of_scan[scan];
    for (int shift = 0; shift < 2; ++shift) {
      chart.us_key[scan][shift] = key != 0 ? letters[key][shift] : varnex::kNoLetter;
      chart.own_character[scan][shift] = key != 0 ? characters[key][shift] : 0;
    }
  }
}

namespace {

// The key of the chart as the composer or the English table takes it.
struct ChartKey {
  bool passes;  // no US key types its character: the hook passes it
  uint32_t scan;
  int32_t shift;
  uint16_t own_character;
};

ChartKey KeyOnChart(const ChartLetters* letters, bool follows_letters, uint32_t scan,
                    int32_t shift) {
  // Without letters, or for a layout that goes by place, the key stays as it is. The range test
  // must come before us_key is indexed.
  if (letters == nullptr || !follows_letters || scan >= varnex::kKeyTableRows) {
    return {false, scan, shift, 0};
  }
  const uint16_t entry = letters->us_key[scan][shift];
  if (entry == varnex::kNoLetter) return {true, scan, shift, letters->own_character[scan][shift]};
  // Both scan code and shift come from the entry, so the shift used for the text can differ from
  // the one on show.
  return {false, varnex::LetterScanCode(entry), varnex::LetterShift(entry) ? 1 : 0, 0};
}

// Keys of a keyboard type that type no Tibetan of their own but begin or end
// another kind of input: the chart says what they do, and they are not
// composed (that would leave the composer in that input for the keys after).
struct InputMarkLabel {
  varnex::KeyboardType type;
  char english;
  const char16_t* label;
};
constexpr InputMarkLabel kInputMarkLabels[] = {
    {varnex::KeyboardType::Ewts, '[', u"[\u2026"},  // Latin text as typed until ]
    {varnex::KeyboardType::Ewts, ']', u"\u2026]"},
    {varnex::KeyboardType::Ewts, '\\', u"\\u\u2026"},  // \u and four hex digits
};

const char16_t* InputMarkLabelOf(varnex::KeyboardType type, char english) {
  for (const InputMarkLabel& mark : kInputMarkLabels) {
    if (mark.type == type && mark.english == english) return mark.label;
  }
  return nullptr;
}

void SetLabel(uint16_t (&label)[kLabelUnits], const char16_t* text) {
  size_t length = 0;
  for (; text[length] != 0 && length + 1 < kLabelUnits; ++length) label[length] = text[length];
  label[length] = 0;
}

void SetSingleUnit(uint16_t (&label)[kLabelUnits], uint16_t unit) {
  label[0] = unit;
  label[1] = 0;
}

}  // namespace

namespace {

// The caption of a key in English mode: the character that the key types
// (the layout's own when no US key types it; a blank when that is unknown).
void EnglishLabel(const LabelSources& sources, const ChartKey& key,
                  uint16_t (&label)[kLabelUnits]) {
  if (key.passes) {
    SetSingleUnit(label, key.own_character != 0 ? key.own_character : u' ');
  } else {
    SetSingleUnit(label, static_cast<uint8_t>(sources.english(key.shift, key.scan)));
  }
}

void WriteEnglishLabels(const LabelSources& sources, int32_t shift, const ChartLetters* letters,
                        CaptionSink sink, void* sink_context) {
  uint16_t label[kLabelUnits];
  for (int button = kFirstKeyButton; button <= kLastKeyButton; ++button) {
    const auto scan = static_cast<uint32_t>(button - kKeyButtonBase);
    if (sources.english(shift, scan) == 0) continue;  // no key of its own
    EnglishLabel(sources, KeyOnChart(letters, true, scan, shift), label);
    sink(sink_context, button, label);
  }
}

// The composer's text as a caption, with "." in front of a combining mark so
// that it is seen.
void ComposedLabel(const uint16_t* output, uint16_t (&label)[kLabelUnits]) {
  size_t length = 0;
  if (IsCombiningMark(output[0])) label[length++] = u'.';
  for (size_t i = 0; i < varnex::kOutputBufferUnits && output[i] != 0; ++i) {
    label[length++] = output[i];
  }
  label[length] = 0;
}

// The caption of a key in Tibetan mode; false when the key keeps its
// caption (it types nothing and has no English character).
bool TibetanLabel(ComposerFunction compose, const LabelSources& sources, bool digits,
                  const ChartKey& key, uint32_t scan, int32_t shift,
                  uint16_t (&label)[kLabelUnits]) {
  uint16_t output[varnex::kOutputBufferUnits] = {};
  uint32_t count = 0;
  label[0] = 0;  // the composer sees a fresh, empty syllable
  if (!key.passes) compose(key.shift, key.scan, label, output, &count);
  if (digits) varnex::UseTibetanDigit(output);
  if (output[0] != 0) {
    ComposedLabel(output, label);
    return true;
  }
  if (sources.english(shift, scan) == 0) return false;
  SetSingleUnit(label, key.own_character != 0 ? key.own_character : u' ');
  return true;
}

void WriteTibetanLabels(const varnex::KeyboardTypeRow& type, const LabelSources& sources,
                        int32_t shift, bool tibetan_digits, const ChartLetters* letters,
                        CaptionSink sink, void* sink_context) {
  const ComposerFunction compose = sources.composers[static_cast<size_t>(type.type)];
  const bool digits = tibetan_digits && type.digits_follow_setting;
  uint16_t label[kLabelUnits];
  for (int button = kFirstKeyButton; button <= kLastKeyButton; ++button) {
    const auto scan = static_cast<uint32_t>(button - kKeyButtonBase);
    // As the hook library's translator takes the keys.
    const ChartKey key = KeyOnChart(letters, type.follows_letters, scan, shift);
    if (const char16_t* mark =
            key.passes ? nullptr
                       : InputMarkLabelOf(type.type, sources.english(key.shift, key.scan))) {
      SetLabel(label, mark);
      sink(sink_context, button, label);
      continue;
    }
    if (TibetanLabel(compose, sources, digits, key, scan, shift, label)) {
      sink(sink_context, button, label);
    }
  }
}

}  // namespace

void BuildKeyLabels(int32_t bypass, int32_t kbd_type, int32_t view, const LabelSources& sources,
                    CaptionSink sink, void* sink_context, int32_t tibetan_digits,
                    const ChartLetters* letters) {
  const int32_t shift = view != kNormalView ? 1 : 0;
  if (bypass != 0) {
    WriteEnglishLabels(sources, shift, letters, sink, sink_context);
    return;
  }
  if (const varnex::KeyboardTypeRow* type = varnex::StoredKeyboardType(kbd_type)) {
    WriteTibetanLabels(*type, sources, shift, tibetan_digits != 0, letters, sink, sink_context);
  }
}

// The size counts the terminator: 4 units hold at most 3 of text. A null tip gives an empty
// string, and a size of 0 writes nothing.
void CopyTip(const uint16_t* tip, uint16_t* destination, size_t destination_units) {
  if (destination_units == 0) return;
  size_t length = 0;
  if (tip != nullptr) {
    while (length + 1 < destination_units && tip[length] != 0) {
      destination[length] = tip[length];
      ++length;
    }
  }
  destination[length] = 0;
}

namespace {

// " (JOLA)", or nothing for a keyboard type without a name.
void AppendLayout(uint16_t (&text)[kTitleUnits], size_t& length, const char16_t* layout) {
  if (*layout == 0) return;
  Append(text, length, u" (");
  Append(text, length, layout);
  Append(text, length, u")");
}

// "English — Scroll Lock switches to Tibetan (JOLA)"
void EnglishTip(uint16_t (&text)[kTitleUnits], size_t& length, const char16_t* layout,
                const char16_t* key) {
  Append(text, length, u"English");
  if (*key == 0) return;
  Append(text, length, u" \u2014 ");
  Append(text, length, key);
  Append(text, length, u" switches to Tibetan");
  AppendLayout(text, length, layout);
}

// "Tibetan (EWTS) — Scroll Lock switches"
void TibetanTip(uint16_t (&text)[kTitleUnits], size_t& length, const char16_t* layout,
                const char16_t* key) {
  Append(text, length, u"Tibetan");
  AppendLayout(text, length, layout);
  if (*key == 0) return;
  Append(text, length, u" \u2014 ");
  Append(text, length, key);
  Append(text, length, u" switches");
}

}  // namespace

size_t BuildTip(int32_t bypass, int32_t kbd_type, int32_t activation_key,
                uint16_t (&tip)[kTipUnits]) {
  // The title's buffer is larger; every tip fits it and is cut to the record.
  uint16_t text[kTitleUnits];
  size_t length = 0;
  text[0] = 0;
  if (bypass != 0) {
    EnglishTip(text, length, LayoutName(kbd_type), ActivationKeyName(activation_key));
  } else {
    TibetanTip(text, length, LayoutName(kbd_type), ActivationKeyName(activation_key));
  }
  CopyTip(text, tip, kTipUnits);
  return length < kTipUnits ? length : kTipUnits - 1;
}
