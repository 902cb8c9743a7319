#include "manager/convert_text.h"

#include <memory>

#include "engine/context.h"
#include "engine/convert_output.h"
#include "engine/ewts_to_tibetan.h"
#include "engine/keytable.h"
#include "engine/text_keys.h"
#include "engine/tibetan_to_ewts.h"
#include "tools/key_notation.h"

namespace {

using varnex::ConvertProblem;
using varnex::TextKey;

void AppendCodePoint(std::u16string& text, char32_t c) {
  uint16_t units[2];
  const uint32_t count = varnex::Utf16Units(c, units);
  text.append(units, units + count);
}

// Hands the source's code points to put, one at a time: a surrogate without
// its partner is input that gives no character.
template <typename Put>
void ForEachCodePoint(std::u16string_view source, Put put) {
  for (size_t i = 0; i < source.size(); ++i) {
    const char16_t unit = source[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < source.size() && source[i + 1] >= 0xDC00 &&
        source[i + 1] < 0xE000) {
      put(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (source[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit < 0xE000) {
      put(varnex::kInvalidInput);
    } else {
      put(static_cast<char32_t>(unit));
    }
  }
}

class Problems {
 public:
  explicit Problems(ConvertedText& result) : result_(result) {}
  void Count(uint64_t line, uint64_t column) {
    if (result_.problems++ == 0) {
      result_.first_line = line;
      result_.first_column = column;
    }
  }

 private:
  ConvertedText& result_;
};

class TextOutput final : public varnex::ConvertOutput {
 public:
  explicit TextOutput(ConvertedText& result) : result_(result), problems_(result) {}
  void Write(const char32_t* text, uint32_t length) override {
    for (uint32_t i = 0; i < length; ++i) AppendCodePoint(result_.text, text[i]);
  }
  void Report(const ConvertProblem& problem) override {
    problems_.Count(problem.position.line, problem.position.column);
  }

 private:
  ConvertedText& result_;
  Problems problems_;
};

class KeysOutput final : public varnex::TextKeySink {
 public:
  explicit KeysOutput(ConvertedText& result) : result_(result), problems_(result) {}
  void Key(const TextKey& key) override {
    if (key.scan_code == varnex::kTextKeyEnterScanCode) {
      result_.text += u"\r\n";
      return;
    }
    for (char c : varnex::KeyNotation(key.scan_code, key.shift)) {
      result_.text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
  }
  void Untypeable(char32_t, uint64_t line, uint64_t column) override {
    problems_.Count(line, column);
  }

 private:
  ConvertedText& result_;
  Problems problems_;
};

template <typename Converter>
void ConvertWith(std::u16string_view source, ConvertedText& result) {
  TextOutput output(result);
  // The converters hold buffers of some kilobytes: not on the stack.
  const auto converter = std::make_unique<Converter>(output);
  ForEachCodePoint(source, [&](char32_t c) { converter->Put(&c, 1); });
  converter->Finish();
}

}  // namespace

ConvertedText ConvertText(Conversion conversion, std::u16string_view source, int32_t kbd_type,
                          bool tibetan_digits) {
  ConvertedText result;
  switch (conversion) {
    case Conversion::kEwtsToTibetan:
      ConvertWith<varnex::EwtsToTibetan>(source, result);
      break;
    case Conversion::kTibetanToEwts:
      ConvertWith<varnex::TibetanToEwts>(source, result);
      break;
    case Conversion::kTibetanToKeys: {
      KeysOutput output(result);
      varnex::TextKeys keys(kbd_type, tibetan_digits, output);
      ForEachCodePoint(source, [&](char32_t c) {
        keys.Put(c == varnex::kInvalidInput ? varnex::kReplacementCharacter : c);
      });
      keys.Finish();
      break;
    }
  }
  return result;
}
