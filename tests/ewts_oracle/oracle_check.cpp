// Types every word of an oracle file (written by make_oracle.js) key by key
// through the real translator with the EWTS keyboard type and checks, against
// the independent converter's answers:
//   - that the editor ends up with exactly the word, and
//   - that after every key it shows the converter's conversion of the keys
//     typed so far;
// then types all words in one go, separated by spaces, and checks the whole
// text. Words listed in the exceptions file must fail, each as its line says;
// every other word must pass.
//
//   ewts-oracle-check ORACLE.tsv EXCEPTIONS.tsv
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/typist.h"
#include "tools/utf8.h"

namespace {

using namespace varnex;

struct OracleWord {
  std::u16string word;
  std::string keys;
  std::vector<std::u16string> screens;  // after each key
};

std::u16string Utf16(const std::string& utf8) {
  std::u32string decoded;
  if (DecodeUtf8(utf8, &decoded)) {
    std::fprintf(stderr, "invalid UTF-8 in the oracle: %s\n", utf8.c_str());
    std::exit(2);
  }
  return std::u16string(decoded.begin(), decoded.end());  // Tibetan is in the BMP
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  return fields;
}

std::vector<OracleWord> ReadOracle(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    std::exit(2);
  }
  std::vector<OracleWord> words;
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() < 2 || fields.size() != fields[1].size() + 2) {
      std::fprintf(stderr, "malformed oracle line: %s\n", line.c_str());
      std::exit(2);
    }
    OracleWord word{Utf16(fields[0]), fields[1], {}};
    for (size_t k = 2; k < fields.size(); ++k) word.screens.push_back(Utf16(fields[k]));
    words.push_back(std::move(word));
  }
  return words;
}

// EWTS keys -> the reason why the word is expected to fail.
std::map<std::string, std::string> ReadExceptions(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    std::exit(2);
  }
  std::map<std::string, std::string> exceptions;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() != 2) {
      std::fprintf(stderr, "malformed exception line: %s\n", line.c_str());
      std::exit(2);
    }
    exceptions[fields[0]] = fields[1];
  }
  return exceptions;
}

std::string Show(const std::u16string& text) {
  return EncodeUtf8(text) + " (" + FormatCodePoints(text) + ")";
}

struct WordResult {
  bool typed_back = false;
  int first_live_failure = -1;  // the key after which the screen differed, or -1
  std::u16string typed;
  std::u16string screen_at_failure;
};

WordResult TypeWord(const OracleWord& word) {
  Typist typist(KeyboardType::Ewts);
  WordResult result;
  for (size_t k = 0; k < word.keys.size(); ++k) {
    const auto key = KeyForCharacter(static_cast<unsigned char>(word.keys[k]));
    if (!key) {
      result.first_live_failure = static_cast<int>(k);
      return result;
    }
    typist.Press(*key, std::string(1, word.keys[k]));
    if (result.first_live_failure < 0 && typist.host().text != word.screens[k]) {
      result.first_live_failure = static_cast<int>(k);
      result.screen_at_failure = typist.host().text;
    }
  }
  result.typed = typist.host().text;
  result.typed_back = result.typed == word.word;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ewts-oracle-check ORACLE.tsv EXCEPTIONS.tsv\n");
    return 2;
  }
  const std::vector<OracleWord> words = ReadOracle(argv[1]);
  const std::map<std::string, std::string> exceptions = ReadExceptions(argv[2]);

  size_t keys = 0, typed_back = 0, live_held = 0, expected_failures = 0, failures = 0;
  std::map<std::string, bool> exception_seen;
  for (const OracleWord& word : words) {
    keys += word.keys.size();
    const WordResult result = TypeWord(word);
    typed_back += result.typed_back ? 1 : 0;
    live_held += result.first_live_failure < 0 ? 1 : 0;
    const bool passed = result.typed_back && result.first_live_failure < 0;
    const auto listed = exceptions.find(word.keys);
    if (listed != exceptions.end()) {
      exception_seen[word.keys] = true;
      if (passed) {
        std::printf("FAIL listed exception now passes: %s\n", word.keys.c_str());
        ++failures;
      } else {
        std::printf("exception %s: typed %s, converter %s; %s\n", word.keys.c_str(),
                    Show(result.typed).c_str(), Show(word.screens.back()).c_str(),
                    listed->second.c_str());
        ++expected_failures;
      }
      continue;
    }
    if (passed) continue;
    ++failures;
    if (!result.typed_back) {
      std::printf("FAIL %s: word %s, typed %s\n", word.keys.c_str(), Show(word.word).c_str(),
                  Show(result.typed).c_str());
    }
    if (result.first_live_failure >= 0) {
      const size_t k = static_cast<size_t>(result.first_live_failure);
      std::printf("FAIL %s: after \"%s\" the screen shows %s, the converter %s\n",
                  word.keys.c_str(), word.keys.substr(0, k + 1).c_str(),
                  Show(result.screen_at_failure).c_str(), Show(word.screens[k]).c_str());
    }
  }
  for (const auto& [keys_listed, reason] : exceptions) {
    if (!exception_seen.count(keys_listed)) {
      std::printf("FAIL listed exception is not in the word list: %s\n", keys_listed.c_str());
      ++failures;
    }
  }

  // All words as one text: the syllables must not disturb one another.
  std::string all_keys;
  std::u16string expected;
  for (const OracleWord& word : words) {
    if (!all_keys.empty()) {
      all_keys += ' ';
      expected += u'\u0F0B';
    }
    all_keys += word.keys;
    expected += word.screens.back();
  }
  Typist typist(KeyboardType::Ewts);
  const bool typed_all = !typist.Type(std::u32string(all_keys.begin(), all_keys.end()), nullptr);
  const bool whole_text = typed_all && typist.host().text == expected;
  if (!whole_text) {
    std::printf("FAIL the words typed as one text differ from the converter's text\n");
    ++failures;
  }

  std::printf(
      "words %zu (keys %zu): typed back exactly %zu, screen equal to the converter after every "
      "key %zu, listed exceptions %zu; all words as one text (%zu keys): %s\n",
      words.size(), keys, typed_back, live_held, expected_failures, all_keys.size(),
      whole_text ? "equal" : "different");
  return failures == 0 ? 0 : 1;
}
