// The benchmark streams must type real Tibetan: each layout's keystrokes give
// exactly the text computed from the Wylie source.
#include "bench/typing_streams.h"

#include <gtest/gtest.h>

#include <string>

#include "bench/bench_support.h"
#include "tools/typist.h"
#include "tools/utf8.h"

using namespace varnex;

namespace {

std::u16string TypeProse(int32_t kbd_type, const char* keys) {
  Typist typist(kbd_type);
  const std::string ascii(keys);
  const std::optional<size_t> failed =
      typist.Type(std::u32string(ascii.begin(), ascii.end()), nullptr);
  EXPECT_FALSE(failed.has_value()) << "no key for character " << *failed;
  return typist.host().text;
}

std::string Utf8(const std::u16string& text) {
  return EncodeUtf8(std::u16string_view(text));
}

TEST(TypingStreams, EachLayoutTypesTheExpectedProse) {
  EXPECT_EQ(Utf8(TypeProse(0, kJolaProse)), kExpectedProse);
  EXPECT_EQ(Utf8(TypeProse(1, kAcipProse)), kExpectedProse);
  // EWTS types what its keys say: "ng/" is NGA and a shad, without the tsheg
  // that the other layouts put between them.
  std::string ewts_expected = kExpectedProse;
  const std::string nga_tsheg_shad = "\u0F44\u0F0C\u0F0D", nga_shad = "\u0F44\u0F0D";
  for (size_t at; (at = ewts_expected.find(nga_tsheg_shad)) != std::string::npos;) {
    ewts_expected.replace(at, nga_tsheg_shad.size(), nga_shad);
  }
  EXPECT_EQ(Utf8(TypeProse(2, kEwtsProse)), ewts_expected);

  // TCRC: Shift with the space bar, a tab in the stream, types the space
  // after a shad.
  Typist tcrc(3);
  for (const KeyStroke& key : KeyStrokesFor(kTcrcProse)) tcrc.Press(key, "");
  EXPECT_EQ(Utf8(tcrc.host().text), kExpectedTcrcProse);
}

TEST(TypingStreams, ProseIsAFewHundredSyllables) {
  int tshegs = 0;
  for (const char* c = kExpectedProse; *c != 0; ++c) {
    // U+0F0B is E0 BC 8B in UTF-8.
    if (c[0] == '\xE0' && c[1] == '\xBC' && c[2] == '\x8B') ++tshegs;
  }
  EXPECT_GT(tshegs, 300);
}

}  // namespace
