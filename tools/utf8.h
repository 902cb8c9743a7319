// UTF-8 text for varnex-type and the tests: the command line and the files
// are UTF-8, the composers' units UTF-16.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace varnex {

// UTF-8 <-> UTF-32/UTF-16. Decoding fails with the byte offset of the first
// invalid sequence.
std::optional<size_t> DecodeUtf8(std::string_view bytes, std::u32string* out);
std::string EncodeUtf8(std::u16string_view text);
std::string EncodeUtf8(std::u32string_view text);
void AppendUtf8(char32_t c, std::string* out);
std::u16string EncodeUtf16(std::u32string_view text);

// A character as messages name it: "x" (U+0078), or the code point alone for
// one that does not show (controls, a byte order mark, a zero-width space).
std::string DescribeCharacter(char32_t c);

}  // namespace varnex
