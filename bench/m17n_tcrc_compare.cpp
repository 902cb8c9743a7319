// Types the same keys with Varnex's TCRC keyboard type (through the real
// translator, into the editor model) and with m17n's bo-tcrc input method,
// and compares the two screens after every key. bo-tcrc reads and erases the
// text before the caret through m17n's surrounding-text callbacks, so its
// side is a model editor that answers them, as an editor that supports them
// does; a key that bo-tcrc leaves unhandled is typed by that editor itself.
//
//   varnex-tcrc-compare [WORDS.txt]
//
// Always the benchmark prose typed for TCRC and seeded random runs of every
// key, shifted and unshifted, and Enter; with WORDS.txt (Tibetan words in
// UTF-8, one per line) also every word, each from an empty editor, spelled in
// TCRC keys. Exit status 0 when the screens agree after every key, 1 when
// they differ somewhere, 2 when m17n or the word list cannot be read.
#include <m17n.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "bench/typing_streams.h"
#include "engine/tcrc.h"
#include "tools/typist.h"
#include "tools/utf8.h"

using namespace varnex;

namespace {

// The editor that m17n types into: its text, with the caret at the end.
std::u16string M17nEditor;

void SurroundingText(MInputContext* ic, MSymbol command) {
  const long length = reinterpret_cast<long>(mplist_value(ic->plist));
  if (command == Minput_get_surrounding_text) {
    MText* text = mtext();
    if (length < 0) {  // the text before the caret
      const size_t wanted = static_cast<size_t>(-length);
      const size_t from = M17nEditor.size() > wanted ? M17nEditor.size() - wanted : 0;
      for (size_t i = from; i < M17nEditor.size(); ++i) mtext_cat_char(text, M17nEditor[i]);
    }
    mplist_set(ic->plist, Mtext, text);
    m17n_object_unref(text);
  } else if (command == Minput_delete_surrounding_text && length < 0) {
    for (long i = 0; i < -length && !M17nEditor.empty(); ++i) M17nEditor.pop_back();
  }
}

struct M17nTcrc {
  MInputMethod* im = nullptr;
  MInputContext* ic = nullptr;
  MText* produced = nullptr;

  bool Open() {
    M17N_INIT();
    im = minput_open_im(msymbol("bo"), msymbol("tcrc"), nullptr);
    if (im == nullptr) return false;
    mplist_put(im->driver.callback_list, Minput_get_surrounding_text,
               reinterpret_cast<void*>(SurroundingText));
    mplist_put(im->driver.callback_list, Minput_delete_surrounding_text,
               reinterpret_cast<void*>(SurroundingText));
    ic = minput_create_ic(im, nullptr);
    produced = mtext();
    return ic != nullptr;
  }
  void Close() {
    if (produced != nullptr) m17n_object_unref(produced);
    if (ic != nullptr) minput_destroy_ic(ic);
    if (im != nullptr) minput_close_im(im);
    M17N_FINI();
  }
  void Start() {
    minput_reset_ic(ic);
    M17nEditor.clear();
  }
  // One key as an input-method client passes it: the character the key
  // types, "S-space" for Shift with the space bar, "Return" for Enter.
  void Press(const KeyStroke& key) {
    char typed = '\n';
    std::string name = "Return";
    if (key.virtual_key != kVkEnter) {
      typed = KeyToAscii(key.shift ? 1 : 0, key.scan_code);
      name = key.scan_code == kScanSpace && key.shift ? "S-space" : std::string(1, typed);
    }
    const MSymbol symbol = msymbol(name.c_str());
    if (minput_filter(ic, symbol, nullptr) != 0) return;
    if (minput_lookup(ic, symbol, nullptr, produced) < 0) {
      M17nEditor.push_back(static_cast<char16_t>(typed));  // unhandled: the editor types it
    }
    for (int i = 0; i < mtext_len(produced); ++i) {
      M17nEditor.push_back(static_cast<char16_t>(mtext_ref_char(produced, i)));
    }
    mtext_del(produced, 0, mtext_len(produced));
  }
};

std::string KeyName(const KeyStroke& key) {
  if (key.virtual_key == kVkEnter) return "Enter";
  if (key.scan_code == kScanSpace) return key.shift ? "Shift+space" : "space";
  return std::string(1, KeyToAscii(key.shift ? 1 : 0, key.scan_code));
}

std::string Show(const std::u16string& text) {
  return "\"" + EncodeUtf8(text) + "\" (" + FormatCodePoints(text) + ")";
}

// Types keys from an empty editor on both sides. Returns the index of the
// first key after which the screens differ, and prints it under label.
std::optional<size_t> Compare(M17nTcrc& m17n, const std::vector<KeyStroke>& keys,
                              const std::string& label, std::u16string* typed) {
  Typist typist(KeyboardType::Tcrc);
  m17n.Start();
  for (size_t i = 0; i < keys.size(); ++i) {
    typist.Press(keys[i], KeyName(keys[i]));
    m17n.Press(keys[i]);
    if (typist.host().text != M17nEditor) {
      // The end of both screens is enough to see the difference.
      const size_t from = i >= 8 ? i - 8 : 0;
      std::string keys_before;
      for (size_t k = from; k <= i; ++k) keys_before += (k > from ? " " : "") + KeyName(keys[k]);
      auto tail = [](const std::u16string& s) {
        return s.size() > 12 ? s.substr(s.size() - 12) : s;
      };
      std::printf("difference in %s after key %zu (keys ... %s):\n  Varnex %s\n  m17n   %s\n",
                  label.c_str(), i + 1, keys_before.c_str(), Show(tail(typist.host().text)).c_str(),
                  Show(tail(M17nEditor)).c_str());
      return i;
    }
  }
  if (typed != nullptr) *typed = typist.host().text;
  return std::nullopt;
}

KeyStroke KeyOf(uint32_t scan, bool shift) {
  return KeyStroke{UsVirtualKey(scan), scan, shift};
}

bool StartsWith(const std::u16string& word, size_t at, const uint16_t* text) {
  size_t i = 0;
  for (; text[i] != 0; ++i) {
    if (at + i >= word.size() || word[at + i] != text[i]) return false;
  }
  return i > 0;
}

size_t Length(const uint16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// The keys a TCRC typist presses for a word: at each place the key whose
// text is longest there, or the halanta key "a" and the key whose text after
// a halanta is. Empty when some character has no key.
std::optional<std::vector<KeyStroke>> SpellInTcrc(const std::u16string& word) {
  std::vector<KeyStroke> keys;
  for (size_t at = 0; at < word.size();) {
    size_t best = 0;
    KeyStroke best_key;
    bool stacked = false;
    for (int pass = 0; pass < 2 && best == 0; ++pass) {
      for (uint32_t scan = 0; scan < kKeyTableRows; ++scan) {
        for (int shift = 0; shift < 2; ++shift) {
          const TcrcKeyText& key =
              shift ? TcrcKeyTable[scan].shifted : TcrcKeyTable[scan].unshifted;
          const uint16_t* text = pass == 0 ? key.text : key.after_halanta;
          if (StartsWith(word, at, text) && Length(text) > best) {
            best = Length(text);
            best_key = KeyOf(scan, shift != 0);
            stacked = pass == 1;
          }
        }
      }
    }
    if (best == 0) return std::nullopt;
    if (stacked) keys.push_back(KeyOf(30, false));  // "a", the halanta
    keys.push_back(best_key);
    at += best;
  }
  return keys;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: varnex-tcrc-compare [WORDS.txt]\n");
    return 2;
  }
  M17nTcrc m17n;
  if (!m17n.Open()) {
    std::fprintf(stderr, "m17n's bo-tcrc input method is not available (Debian m17n-db)\n");
    return 2;
  }
  int differences = 0;

  const std::vector<KeyStroke> prose = KeyStrokesFor(kTcrcProse);
  std::u16string typed;
  if (Compare(m17n, prose, "the prose", &typed)) ++differences;
  std::printf(
      "the prose: %zu keys, %s after every key%s\n", prose.size(),
      differences == 0 ? "the same screens" : "screens differ",
      differences == 0 && EncodeUtf8(typed) == kExpectedTcrcProse ? ", the text expected" : "");

  // Random runs over every key; the keys that the rules look for (the halanta
  // "a", the space bar, "/", GA and NGA) eight times as often, so that runs
  // such as "g a g space space" and "a f /" come up.
  std::vector<KeyStroke> all_keys{KeyStroke{kVkEnter, kScanEnter, false}};
  for (uint32_t scan = 0; scan < kKeyTableRows; ++scan) {
    for (int shift = 0; shift < 2; ++shift) {
      const char c = KeyToAscii(shift, scan);
      if (c == 0) continue;
      const bool ruled = std::string_view("a /gf").find(c) != std::string_view::npos && shift == 0;
      for (int copy = 0; copy < (ruled ? 8 : 1); ++copy)
        all_keys.push_back(KeyOf(scan, shift != 0));
    }
  }
  constexpr int kRuns = 4000, kRunKeys = 40;
  std::mt19937 random(19);
  std::uniform_int_distribution<size_t> pick(0, all_keys.size() - 1);
  int random_differences = 0;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<KeyStroke> keys;
    for (int k = 0; k < kRunKeys; ++k) keys.push_back(all_keys[pick(random)]);
    if (Compare(m17n, keys, "random run " + std::to_string(run + 1), nullptr)) {
      ++random_differences;
    }
  }
  differences += random_differences;
  std::printf("random keys: %d runs of %d keys (seed 19); %d with different screens\n", kRuns,
              kRunKeys, random_differences);

  if (argc == 2) {
    std::ifstream in(argv[1]);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[1]);
      return 2;
    }
    size_t words = 0, keys = 0, unspelled = 0, different_text = 0;
    int word_differences = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      std::u32string characters;
      if (DecodeUtf8(line, &characters)) {
        std::fprintf(stderr, "invalid UTF-8 in %s: %s\n", argv[1], line.c_str());
        return 2;
      }
      const std::u16string word(characters.begin(), characters.end());
      ++words;
      const std::optional<std::vector<KeyStroke>> spelled = SpellInTcrc(word);
      if (!spelled) {
        if (++unspelled <= 10) std::printf("no TCRC keys spell %s\n", Show(word).c_str());
        continue;
      }
      keys += spelled->size();
      std::u16string result;
      if (Compare(m17n, *spelled, "the word " + Show(word), &result)) {
        ++word_differences;
      } else if (result != word) {
        ++different_text;
      }
    }
    differences += word_differences;
    std::printf(
        "the words: %zu words, %zu keys; %d with different screens; %zu that no TCRC keys spell; "
        "%zu typed as another text by both\n",
        words, keys, word_differences, unspelled, different_text);
  }
  m17n.Close();
  std::printf("%d differences from m17n bo-tcrc\n", differences);
  return differences == 0 ? 0 : 1;
}
