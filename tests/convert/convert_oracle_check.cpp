// Converts every text of an oracle file (written by make_convert_oracle.js)
// with the engine's converters and checks the result against the
// independent converter's: each text fed in one piece and again one code
// point at a time, which must give the same. The dictionary words and the
// lines of the running text must also convert without a problem report.
// Prints how many texts of each source agree in each direction.
//
//   convert-oracle-check ORACLE.tsv
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/ewts_to_tibetan.h"
#include "engine/tibetan_to_ewts.h"
#include "tools/utf8.h"

namespace {

using namespace varnex;

// Members stand in the order of the line's fields, which the brace initialisation in ReadOracle
// relies on. from names the script of input; expected is in the other one.
struct OracleText {
  std::string source;
  std::string from;
  std::u32string input;
  std::u32string expected;
};

// Turns \t, \n and \r back into the characters they stand for; after a backslash, another
// character stands for itself, so two backslashes give one. A lone backslash at the end of the
// field is kept.
std::string Unescape(const std::string& field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      text.push_back(field[i]);
      continue;
    }
    const char c = field[++i];
    text.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c);
  }
  return text;
}

std::u32string Decode(const std::string& utf8) {
  std::u32string text;
  // A true result from DecodeUtf8 means failure. Bad oracle input ends the run with status 2,
  // which keeps it apart from the 1 of a failed comparison.
  if (DecodeUtf8(utf8, &text)) {
    std::fprintf(stderr, "invalid UTF-8 in the oracle: %s\n", utf8.c_str());
    std::exit(2);
  }
  return text;
}

std::vector<OracleText> ReadOracle(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    std::exit(2);
  }
  std::vector<OracleText> texts;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Each round takes the field before the next tab, and the rest of the line is pushed after the
    // loop. Empty fields survive: a line "a", tab, tab, "b" gives three fields. An empty line
    // gives one field and is rejected as malformed.
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    if (fields.size() != 4 || (fields[1] != "ewts" && fields[1] != "tibetan")) {
      std::fprintf(stderr, "malformed oracle line: %s\n", line.c_str());
      std::exit(2);
    }
    // Unescaping comes after the split, so an escaped tab inside a text cannot be taken for a
    // field separator.
    texts.push_back(
        {fields[0], fields[1], Decode(Unescape(fields[2])), Decode(Unescape(fields[3]))});
  }
  return texts;
}

class Collected final : public ConvertOutput {
 public:
  void Write(const char32_t* text, uint32_t length) override { text_.append(text, length); }
  void Report(const ConvertProblem& problem) override { problems_.push_back(problem); }

  const std::u32string& text() const { return text_; }
  const std::vector<ConvertProblem>& problems() const { return problems_; }

 private:
  std::u32string text_;
  std::vector<ConvertProblem> problems_;
};

template <typename Converter>
Collected Convert(const std::u32string& input, bool one_at_a_time) {
  Collected collected;
  Converter converter(collected);
  // An empty input makes no Put call one at a time, but one of length 0 in one piece; Finish
  // follows either way.
  if (one_at_a_time) {
    for (char32_t c : input) converter.Put(&c, 1);
  } else {
    converter.Put(input.data(), input.size());
  }
  converter.Finish();
  return collected;
}

Collected Convert(const OracleText& text, bool one_at_a_time) {
  // ReadOracle lets through only "ewts" and "tibetan", so the other branch is Tibetan.
  return text.from == "ewts" ? Convert<EwtsToTibetan>(text.input, one_at_a_time)
                             : Convert<TibetanToEwts>(text.input, one_at_a_time);
}

std::string Show(const std::u32string& text) {
  std::string shown;
  for (char32_t c : text) {
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\t') {
      shown += "\\t";
    } else {
      shown += EncodeUtf8(std::u32string(1, c));
    }
  }
  return "\"" + shown + "\"";
}

struct Tally {
  size_t texts = 0;
  size_t agree = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: convert-oracle-check ORACLE.tsv\n");
    return 2;
  }
  const std::vector<OracleText> texts = ReadOracle(argv[1]);
  std::map<std::string, Tally> tallies;
  size_t failures = 0;
  // Counts each failure but prints only the first 30. One text can fail up to three times, so the
  // count may exceed the number of disagreeing texts.
  auto fail = [&](const OracleText& text, const std::string& what) {
    if (++failures <= 30) {
      std::printf("FAIL %s %s->%s %s: %s\n", text.source.c_str(), text.from.c_str(),
                  text.from == "ewts" ? "tibetan" : "ewts", Show(text.input).c_str(), what.c_str());
    }
  };
  for (const OracleText& text : texts) {
    // The summary splits this key again at its first space, so a source name must not contain one.
    Tally& tally = tallies[text.source + " " + text.from];
    ++tally.texts;
    const Collected whole = Convert(text, false);
    const Collected streamed = Convert(text, true);
    bool agrees = true;
    if (whole.text() != text.expected) {
      fail(text, "converted " + Show(whole.text()) + ", jsewts " + Show(text.expected));
      agrees = false;
    }
    // Compared with the whole conversion, not with the expected text, so an error common to both
    // runs is reported once. Problem reports are compared by number only.
    if (streamed.text() != whole.text() || streamed.problems().size() != whole.problems().size()) {
      fail(text, "one code point at a time gives " + Show(streamed.text()));
      agrees = false;
    }
    if ((text.source == "word" || text.source == "text-line") && !whole.problems().empty()) {
      const ConvertProblem& problem = whole.problems().front();
      char code[16];
      // A 32-bit value prints as at most eight hex digits, so "U+", the digits and the terminator
      // need 11 of the 16 bytes.
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(problem.code_point));
      fail(text, std::string("reported ") + code + " at column " +
                     std::to_string(problem.position.column));
      agrees = false;
    }
    tally.agree += agrees ? 1 : 0;
  }
  for (const auto& [name, tally] : tallies) {
    const std::string from = name.substr(name.find(' ') + 1);
    const std::string source = name.substr(0, name.find(' '));
    std::printf("%s, %s: %zu of %zu agree with %s\n", source.c_str(),
                from == "ewts" ? "EWTS -> Tibetan" : "Tibetan -> EWTS", tally.agree, tally.texts,
                source == "exception" ? "the exceptions file" : "jsewts");
  }
  if (failures > 0) {
    std::printf("%zu failures\n", failures);
    return 1;
  }
  return 0;
}
