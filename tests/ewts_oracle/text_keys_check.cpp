// Round trips of TextKeys: for every keyboard type, with and without the
// Tibetan digits setting, the keys found for a text are typed with the
// editor model through the real translator, which must give the text back.
//
//   text-keys-check WORDS PROSE.ewts
//
// WORDS: one Tibetan word form a line (Debian's hunspell-bo expanded), each
// line its own text. PROSE.ewts: running text in EWTS, converted to Tibetan
// by the EWTS keyboard type (typed into the editor model), then each line
// its own text. Prints, per keyboard type, the lines that came back and the
// signs that TextKeys named as having no key, with their counts. Fails when
// a dictionary word does not come back, or when a line of the running text
// does not although TextKeys named nothing in it.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/text_keys.h"
#include "tools/typist.h"
#include "tools/utf8.h"

namespace {

using namespace varnex;

struct CollectingSink final : TextKeySink {
  std::vector<TextKey> keys;
  std::vector<char32_t> untypeable;
  void Key(const TextKey& key) override { keys.push_back(key); }
  void Untypeable(char32_t code_point, uint64_t, uint64_t) override {
    untypeable.push_back(code_point);
  }
};

std::vector<std::u32string> ReadLines(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    std::exit(2);
  }
  std::vector<std::u32string> lines;
  std::string line;
  while (std::getline(in, line)) {
    std::u32string decoded;
    if (DecodeUtf8(line, &decoded)) {
      std::fprintf(stderr, "invalid UTF-8 in %s\n", path);
      std::exit(2);
    }
    lines.push_back(decoded);
  }
  return lines;
}

// The running text in Tibetan: the EWTS typed line by line.
std::vector<std::u32string> ConvertProse(const std::vector<std::u32string>& ewts) {
  std::vector<std::u32string> lines;
  for (const std::u32string& keys : ewts) {
    Typist typist(2);
    if (typist.Type(keys, nullptr)) {
      std::fprintf(stderr, "no key for a character of the running text\n");
      std::exit(2);
    }
    std::u32string line;
    for (char16_t unit : typist.text()) line.push_back(unit);  // Tibetan is in the BMP
    lines.push_back(line);
  }
  return lines;
}

struct Result {
  size_t lines = 0;
  size_t back = 0;                   // typed back exactly
  size_t named = 0;                  // lines with a sign that TextKeys named
  size_t wrong = 0;                  // neither
  std::map<char32_t, size_t> signs;  // named signs, by count
  std::string first_wrong;
};

Result RoundTrips(const std::vector<std::u32string>& lines, int32_t kbd_type, bool digits) {
  Result result;
  for (const std::u32string& line : lines) {
    CollectingSink sink;
    TextKeys text_keys(kbd_type, digits, sink);
    for (char32_t c : line) text_keys.Put(c);
    text_keys.Finish();
    Typist typist(kbd_type);
    typist.host().settings.tibetan_digits = digits ? 1 : 0;
    for (const TextKey& key : sink.keys) {
      const KeyStroke stroke{UsVirtualKey(key.scan_code), key.scan_code, key.shift};
      typist.Press(stroke, std::string(1, key.character));
    }
    ++result.lines;
    for (char32_t c : sink.untypeable) ++result.signs[c];
    if (typist.text() == EncodeUtf16(line)) {
      ++result.back;
    } else if (!sink.untypeable.empty()) {
      ++result.named;
    } else {
      ++result.wrong;
      if (result.first_wrong.empty()) {
        std::string keys;
        for (const TextKey& key : sink.keys) keys += key.character;
        result.first_wrong =
            EncodeUtf8(line) + " (keys " + keys + ", typed " + EncodeUtf8(typist.text()) + ")";
      }
    }
  }
  return result;
}

const char* kTypeNames[] = {"JOLA", "ACIP", "EWTS", "TCRC"};

bool Report(const char* what, const Result& r, int32_t kbd_type, bool digits, bool all) {
  std::printf("%-8s %s%-16s %zu of %zu lines typed back", what, kTypeNames[kbd_type],
              digits ? " Tibetan digits" : "", r.back, r.lines);
  if (r.named > 0) std::printf(", %zu with a sign no key types", r.named);
  if (r.wrong > 0) std::printf(", %zu WRONG, first: %s", r.wrong, r.first_wrong.c_str());
  std::printf("\n");
  for (const auto& [sign, count] : r.signs)
    std::printf("           no key: U+%04X x %zu\n", static_cast<unsigned>(sign), count);
  return r.wrong == 0 && (!all || r.back == r.lines);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: text-keys-check WORDS PROSE.ewts\n");
    return 2;
  }
  const std::vector<std::u32string> words = ReadLines(argv[1]);
  const std::vector<std::u32string> prose = ConvertProse(ReadLines(argv[2]));
  bool ok = true;
  for (const KeyboardTypeRow& row : kKeyboardTypes) {
    const int32_t kbd_type = row.stored;
    for (bool digits : {false, true}) {
      if (digits && !row.digits_follow_setting) continue;  // typed the same either way
      ok = Report("words", RoundTrips(words, kbd_type, digits), kbd_type, digits, true) && ok;
      // EWTS types every line; the others every line without a sign they lack.
      ok = Report("prose", RoundTrips(prose, kbd_type, digits), kbd_type, digits,
                  row.type == KeyboardType::Ewts) &&
           ok;
    }
  }
  return ok ? 0 : 1;
}
