/*
 * Converts text between UTF-8, UTF-16 and UTF-32, one code point at a time. Decoding is strict and
 * stops at the first bad sequence, while the UTF-8 encoders share AppendUtf8 as their one place
 * where bytes are built. No state is kept between calls.
 */
#include "tools/utf8.h"

#include <cstdio>

#include "engine/context.h"

namespace varnex {

// Appends to out without clearing it, so after a failure out still holds the characters decoded
// before the returned offset. Success is the empty optional, also for empty input.
std::optional<size_t> DecodeUtf8(std::string_view bytes, std::u32string* out) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int extra;
    char32_t c;
    if (lead < 0x80) {
      extra = 0;
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      // C0 and C1 are left out of this range because they could only start overlong forms of
      // ASCII, so the check after the loop needs no case for two bytes.
      extra = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      c = lead & 0x07;
    } else {
      return i;
    }
    // The last byte of the sequence must lie inside the input before the loop reads it: E0 BD
    // alone has size 2, and 0 + 2 >= 2 fails at offset 0.
    if (i + static_cast<size_t>(extra) >= bytes.size() && extra > 0) return i;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return i;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are invalid.
    if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF)) {
      return i;
    }
    out->push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return std::nullopt;
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+0F42 takes this branch and gives E0 BD 82.
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string DescribeCharacter(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xFEFF || c == 0x200B) return code;
  std::string shown = "\"";
  AppendUtf8(c, &shown);
  return shown + "\" (" + code + ")";
}

std::string EncodeUtf8(std::u16string_view text) {
  // The composers produce only BMP characters; a lone surrogate is written as
  // U+FFFD rather than as invalid UTF-8.
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra increment keeps the low half
      // from being read again as a lone surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(c, &result);
  }
  return result;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string result;
  for (char32_t c : text) AppendUtf8(c, &result);
  return result;
}

std::u16string EncodeUtf16(std::u32string_view text) {
  std::u16string result;
  for (char32_t c : text) {
    uint16_t units[2];
    const uint32_t count = Utf16Units(c, units);
    result.append(units, units + count);
  }
  return result;
}

}  // namespace varnex
