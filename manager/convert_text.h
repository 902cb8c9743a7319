// The conversions of the Convert window and of the clipboard hotkeys, on a
// whole text: EWTS to Tibetan, Tibetan to EWTS, and Tibetan to the keys that
// type it in a keyboard type, by the engine's converters and TextKeys (the
// ones varnex-convert uses) and the key notation of varnex-type. Free of the
// platform, so that it can be tested natively; text is UTF-16.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class Conversion : uint8_t { kEwtsToTibetan, kTibetanToEwts, kTibetanToKeys };

struct ConvertedText {
  std::u16string text;
  // The characters that could not be converted or typed, and where the
  // first of them is (line and column from 1; columns count code points).
  uint64_t problems = 0;
  uint64_t first_line = 0;
  uint64_t first_column = 0;
};

// kbd_type and tibetan_digits say whose keys kTibetanToKeys gives. A line
// break of the source ("\r\n", or "\n" alone) is one of the result, written
// as the source writes it; the keys' Enter is written "\r\n".
ConvertedText ConvertText(Conversion conversion, std::u16string_view source, int32_t kbd_type = 0,
                          bool tibetan_digits = false);
