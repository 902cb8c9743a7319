// varnex-layout-diff: types every key, and a few key sequences whose
// combining differs, with the JOLA and the TCRC layout, and prints as a
// Markdown table those whose text differs (the README's "JOLA beside TCRC").
//
//   varnex-layout-diff
#include <cstdio>
#include <string>
#include <vector>

#include "engine/keytable.h"
#include "tools/typist.h"
#include "tools/utf8.h"

using namespace varnex;

namespace {

// A key of the US keyboard, as the table names it.
std::string KeyName(uint32_t scan, bool shift) {
  const char c = KeyToAscii(shift ? 1 : 0, scan);
  if (scan == kScanSpace) return shift ? "Shift+Space" : "Space";
  if (c == '|') return "\\|";  // a cell boundary otherwise
  if (c == '`') return "`` ` ``";
  return "`" + std::string(1, c) + "`";
}

// What the keys type from an empty editor, as a table cell: the text (a
// dotted circle before a combining sign at the start) and its code points.
std::string Cell(const std::u16string& text) {
  if (text.empty()) return "(nothing)";
  std::u16string shown = text;
  if ((text[0] >= 0x0F71 && text[0] <= 0x0F87) || (text[0] >= 0x0F8D && text[0] <= 0x0FBC)) {
    shown = u"\u25CC" + text;
  }
  std::string cell = EncodeUtf8(shown);
  if (cell == " ") cell = "space";
  std::string escaped;
  for (char c : cell) escaped += c == '|' ? std::string("\\|") : std::string(1, c);
  return escaped + " " + FormatCodePoints(text);
}

std::u16string Type(KeyboardType kbd_type, const std::vector<KeyStroke>& keys) {
  Typist typist(kbd_type);
  for (const KeyStroke& key : keys) typist.Press(key, "");
  return typist.host().text;
}

KeyStroke Key(uint32_t scan, bool shift) {
  return KeyStroke{UsVirtualKey(scan), scan, shift};
}

}  // namespace

int main() {
  std::printf("| Keys | JOLA | TCRC |\n|---|---|---|\n");
  int rows = 0;
  for (int shift = 0; shift < 2; ++shift) {
    for (uint32_t scan = 0; scan < kKeyTableRows; ++scan) {
      if (KeyToAscii(shift, scan) == 0) continue;
      const std::vector<KeyStroke> keys{Key(scan, shift != 0)};
      const std::u16string jola = Type(KeyboardType::Jola, keys),
                           tcrc = Type(KeyboardType::Tcrc, keys);
      if (jola == tcrc) continue;
      std::printf("| %s | %s | %s |\n", KeyName(scan, shift != 0).c_str(), Cell(jola).c_str(),
                  Cell(tcrc).c_str());
      ++rows;
    }
  }
  // Combinations: the same keys, combined differently by the two layouts.
  const char* const sequences[] = {"gah", "gH", "ka.", "ka,", "kaH", "ee",  "oo", "\"i",
                                   "==",  "@@", "//",  "f/",  "/ ",  "g  ", "k  "};
  for (const char* sequence : sequences) {
    std::vector<KeyStroke> keys;
    std::string name;
    for (const char* c = sequence; *c != 0; ++c) {
      keys.push_back(*KeyForCharacter(static_cast<unsigned char>(*c)));
      if (!name.empty()) name += " ";
      name += *c == ' ' ? "Space" : "`" + std::string(1, *c) + "`";
    }
    const std::u16string jola = Type(KeyboardType::Jola, keys),
                         tcrc = Type(KeyboardType::Tcrc, keys);
    if (jola == tcrc) continue;
    std::printf("| %s | %s | %s |\n", name.c_str(), Cell(jola).c_str(), Cell(tcrc).c_str());
    ++rows;
  }
  std::fprintf(stderr, "%d rows\n", rows);
  return 0;
}
