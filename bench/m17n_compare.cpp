// Types the same EWTS text with Varnex's EWTS keyboard type (through the real
// translator, into the editor model) and with m17n's bo-ewts input method,
// and prints where the two final texts differ. m17n writes precomposed
// letters (GHA, the long vowels, ...) where Varnex writes their canonical
// decompositions, so the texts are compared after decomposing m17n's.
//
//   varnex-m17n-compare [FILE]     (default: the benchmark prose)
//   varnex-m17n-compare --escapes  the table of "[...]" and "\u" cases below,
//                                  each a line of its own; exits 1 when one
//                                  that should agree does not, or the reverse
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/m17n_session.h"
#include "bench/typing_streams.h"
#include "tools/typist.h"
#include "tools/utf8.h"

using namespace varnex;

namespace {

// The canonical decompositions of the Tibetan block.
struct Decomposition {
  char16_t composed;
  char16_t parts[3];
};
constexpr Decomposition kDecompositions[] = {
    {0x0F43, {0x0F42, 0x0FB7}}, {0x0F4D, {0x0F4C, 0x0FB7}},
    {0x0F52, {0x0F51, 0x0FB7}}, {0x0F57, {0x0F56, 0x0FB7}},
    {0x0F5C, {0x0F5B, 0x0FB7}}, {0x0F69, {0x0F40, 0x0FB5}},
    {0x0F73, {0x0F71, 0x0F72}}, {0x0F75, {0x0F71, 0x0F74}},
    {0x0F76, {0x0FB2, 0x0F80}}, {0x0F77, {0x0FB2, 0x0F71, 0x0F80}},
    {0x0F78, {0x0FB3, 0x0F80}}, {0x0F79, {0x0FB3, 0x0F71, 0x0F80}},
    {0x0F81, {0x0F71, 0x0F80}}, {0x0F93, {0x0F92, 0x0FB7}},
    {0x0F9D, {0x0F9C, 0x0FB7}}, {0x0FA2, {0x0FA1, 0x0FB7}},
    {0x0FA7, {0x0FA6, 0x0FB7}}, {0x0FAC, {0x0FAB, 0x0FB7}},
    {0x0FB9, {0x0F90, 0x0FB5}},
};

std::u16string Decompose(const std::u16string& text, int* composed) {
  std::u16string out;
  for (char16_t c : text) {
    const Decomposition* found = nullptr;
    for (const Decomposition& d : kDecompositions) {
      if (d.composed == c) found = &d;
    }
    if (found == nullptr) {
      out.push_back(c);
      continue;
    }
    ++*composed;
    for (char16_t part : found->parts) {
      if (part != 0) out.push_back(part);
    }
  }
  return out;
}

// Syllables and the marks between them, each a piece of its own.
std::vector<std::u16string> Pieces(const std::u16string& text) {
  std::vector<std::u16string> pieces;
  std::u16string syllable;
  for (char16_t c : text) {
    const bool between = c == 0x0F0B || c == 0x0F0D || c == 0x0F0E || c == u' ' || c == u'\n';
    if (!between) {
      syllable.push_back(c);
      continue;
    }
    if (!syllable.empty()) pieces.push_back(syllable);
    syllable.clear();
    pieces.push_back(std::u16string(1, c));
  }
  if (!syllable.empty()) pieces.push_back(syllable);
  return pieces;
}

std::string Show(const std::vector<std::u16string>& pieces, size_t from, size_t to) {
  std::u16string text;
  for (size_t i = from; i < to; ++i) text += pieces[i];
  return "\"" + EncodeUtf8(text) + "\" (" + FormatCodePoints(text) + ")";
}

// EWTS's text outside the syllables, typed as one line ("\b" is Backspace).
// Where Varnex gives another text than bo-ewts, the case says why.
struct EscapeCase {
  const char* keys;
  const char* differs;  // nullptr: the same text
};
constexpr EscapeCase kEscapeCases[] = {
    {"[abc]", nullptr},
    {"ka[abc]ka", nullptr},
    {"[a b1, 2.]", nullptr},
    {"[ab", nullptr},
    {"ka]", nullptr},
    {"[[a]", nullptr},
    {"[a]]", nullptr},
    {"g[]y", nullptr},
    {"[a\\u0F40]", nullptr},
    {"[x] bsgrubs", nullptr},
    {"\\u0F40", nullptr},
    {"\\u0f40", nullptr},
    {"\\U00000F40", nullptr},
    {"\\U0001F600", nullptr},
    {"ka\\u0F72", nullptr},
    {"\\u0F40ka", nullptr},
    {"g\\u0FB7", nullptr},
    {"b\\u0F7Cd", nullptr},
    {"\\u0F40 ka", nullptr},
    {"\\ux", nullptr},
    {"\\u0F4", nullptr},
    {"\\u0F4k", nullptr},
    {"\\u[a]", nullptr},
    {"\\x", nullptr},
    {"\\k", nullptr},
    {"\\ ", nullptr},
    {"\\[", nullptr},
    {"\\\\", nullptr},
    {"\\]", nullptr},
    {"\\", nullptr},
    {"ka\\", nullptr},
    {"[ab\bc]", nullptr},
    {"\\u0000", "no character: Varnex leaves the escape as typed, bo-ewts types U+0000"},
    {"\\uD800", "a lone surrogate: Varnex leaves the escape as typed, bo-ewts types it"},
    {"\\U00110000",
     "beyond U+10FFFF: Varnex leaves the escape as typed, bo-ewts types that "
     "value (U+FFFD here)"},
    {"\\u0F\b40",
     "Backspace: Varnex steps back inside the escape (\\u0, then 4 and 0 are its second and "
     "third digits), bo-ewts gives the erasure to the editor and types 40 as Tibetan"},
    {"\\u0F40\b", "Backspace: Varnex steps back to \\u0F4, the editor erases KA for bo-ewts"},
};

std::u16string Utf16(MText* text) {
  std::u16string units;
  for (int i = 0; i < mtext_len(text); ++i) {
    const auto c = static_cast<char32_t>(mtext_ref_char(text, i));
    if (c > 0x10FFFF) {  // m17n's characters go beyond Unicode's
      units.push_back(u'\uFFFD');
    } else if (c >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
  }
  return units;
}

int CompareEscapes() {
  M17nSession m17n;
  if (!m17n.Open("")) {
    std::fprintf(stderr, "m17n's bo-ewts input method is not available (Debian m17n-db)\n");
    return 1;
  }
  int wrong = 0;
  for (const EscapeCase& c : kEscapeCases) {
    const std::string keys = c.keys;
    // Both end the line with Enter, which commits what bo-ewts composes and
    // ends Varnex's syllable; the newline itself is not compared.
    Typist typist(2);
    if (typist.Type(std::u32string(keys.begin(), keys.end()) + U"\n", nullptr)) return 2;
    std::u16string varnex = typist.text();
    varnex.pop_back();
    minput_reset_ic(m17n.ic);
    m17n.ClearProduced();
    for (char key : keys) {
      const char name[2] = {key, 0};
      m17n.PressAsClient(key == '\b' ? msymbol("BackSpace") : msymbol(name), key);
    }
    m17n.Press(msymbol("Return"));
    const std::u16string theirs = Utf16(m17n.produced);
    const bool same = varnex == theirs;
    const bool expected = same == (c.differs == nullptr);
    if (!expected) ++wrong;
    std::string shown = keys;
    for (size_t at = shown.find('\b'); at != std::string::npos; at = shown.find('\b', at)) {
      shown.replace(at, 1, "{BS}");
    }
    std::printf("%-4s %-16s Varnex %-28s bo-ewts %s%s%s\n", expected ? "ok" : "BAD", shown.c_str(),
                FormatCodePoints(varnex).c_str(), FormatCodePoints(theirs).c_str(),
                c.differs != nullptr ? "\n     differs: " : "",
                c.differs != nullptr ? c.differs : "");
  }
  m17n.Close();
  std::printf("%d of %zu cases not as expected\n", wrong, std::size(kEscapeCases));
  return wrong == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--escapes") return CompareEscapes();
  std::string ewts = kEwtsProse;
  if (argc == 2) {
    std::ifstream in(argv[1]);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[1]);
      return 2;
    }
    ewts.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else if (argc > 2) {
    std::fprintf(stderr, "usage: varnex-m17n-compare [FILE]\n");
    return 2;
  }

  Typist typist(2);
  if (const auto bad = typist.Type(std::u32string(ewts.begin(), ewts.end()), nullptr)) {
    std::fprintf(stderr, "no key types character %zu\n", *bad);
    return 2;
  }
  const std::u16string varnex = typist.host().text;

  // Line by line: bo-ewts commits what it is composing at Enter but does not
  // type the newline, which its client does.
  std::u16string m17n_raw;
  M17nSession m17n;
  if (!m17n.Open("")) {
    std::fprintf(stderr, "m17n's bo-ewts input method is not available (Debian m17n-db)\n");
    return 1;
  }
  for (size_t start = 0; start <= ewts.size();) {
    size_t end = ewts.find('\n', start);
    if (end == std::string::npos) end = ewts.size();
    minput_reset_ic(m17n.ic);
    for (size_t k = start; k < end; ++k) {
      const char name[2] = {ewts[k], 0};
      m17n.Press(msymbol(name));
    }
    m17n.Press(msymbol("Return"));  // commits what is still being composed
    for (int i = 0; i < mtext_len(m17n.produced); ++i) {
      m17n_raw.push_back(static_cast<char16_t>(mtext_ref_char(m17n.produced, i)));
    }
    m17n.ClearProduced();
    if (end < ewts.size()) m17n_raw.push_back(u'\n');
    start = end + 1;
  }
  m17n.Close();
  int composed = 0;
  const std::u16string m17n_text = Decompose(m17n_raw, &composed);

  // Longest common subsequence of the pieces; what is not in it differs.
  const std::vector<std::u16string> a = Pieces(varnex), b = Pieces(m17n_text);
  std::vector<std::vector<int>> common(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;) {
      common[i][j] =
          a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  std::printf(
      "keys %zu; Varnex EWTS: %zu characters; m17n bo-ewts: %zu characters, %d of them "
      "precomposed (decomposed for the comparison)\n",
      ewts.size(), varnex.size(), m17n_raw.size(), composed);
  int differences = 0;
  int spaces_after_shad = 0;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      ++i;
      ++j;
      continue;
    }
    const size_t i0 = i, j0 = j;
    while ((i < a.size() || j < b.size()) && !(i < a.size() && j < b.size() && a[i] == b[j])) {
      if (j == b.size() || (i < a.size() && common[i + 1][j] >= common[i][j + 1])) {
        ++i;
      } else {
        ++j;
      }
    }
    ++differences;
    const bool after_shad = i0 > 0 && (a[i0 - 1].back() == 0x0F0D || a[i0 - 1].back() == 0x0F0E);
    if (after_shad && i == i0 + 1 && j == j0 + 1 && a[i0] == u" " && b[j0] == u"\u0F0B") {
      ++spaces_after_shad;  // counted, not listed
      continue;
    }
    std::printf("difference %d, after %s:\n  Varnex %s\n  m17n   %s\n", differences,
                i0 > 0 ? Show(a, i0 > 3 ? i0 - 3 : 0, i0).c_str() : "the start",
                Show(a, i0, i).c_str(), Show(b, j0, j).c_str());
  }
  std::printf(
      "%d differences, %d of them a space after a shad (Varnex a space, m17n a tsheg); the texts "
      "are %s after decomposition\n",
      differences, spaces_after_shad, differences == 0 ? "equal" : "different");
  return 0;
}
