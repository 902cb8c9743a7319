// varnex-type: shows what typing a text gives with Tibetan input on, by
// running the real keystroke translator against a model editor.
//
//   varnex-type [--layout jola|acip|ewts|tcrc] [--tibetan-digits] [--trace] [TEXT]
//   varnex-type --help | --version
//
// Each character of TEXT (or of standard input) is one key press on a US
// keyboard; a newline is the Enter key, "{BS}" the Backspace key.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/command_line.h"
#include "tools/typist.h"
#include "tools/utf8.h"
#include "varnex_version.h"

using namespace varnex;

namespace {

// Takes the stream as a parameter because the same text serves two cases: main hands it to Answer
// for --help, and Usage hands it to UsageError after a bad command line.
void PrintUsage(std::ostream& out) {
  out << "usage: varnex-type [--layout jola|acip|ewts|tcrc] [--tibetan-digits] [--trace] [TEXT]\n"
         "       varnex-type --help | --version\n"
         "Types TEXT (or standard input), one key per character on a US keyboard,\n"
         "with Tibetan input on, and prints what the editor then holds. A newline\n"
         "is the Enter key; keys that type no character go in braces: {BS} is one\n"
         "press of Backspace, which undoes the last key of the syllable, or erases\n"
         "one character when there is none; {Tab}, {Esc}, {Left}, {Click},\n"
         "{Shift+space}, {Shift down} and {Shift up}, {ScrollLock}; {{ and }} are\n"
         "the braces themselves.\n"
         "  --layout jola|acip|ewts|tcrc  keyboard type (default jola)\n"
         "  --tibetan-digits         JOLA and ACIP digit keys type Tibetan digits\n"
         "  --trace                  one line per key: KEY, backspaces, output, context\n"
         "                           (for an undoing Backspace: the units erased and\n"
         "                           those typed again)\n"
         "  --help                   this text\n"
         "  --version                the version of varnex-type\n";
}

// Callers return this value straight from main as the exit status. Where there is a specific
// complaint, they write it to std::cerr first, so it comes ahead of the usage text.
int Usage() {
  return UsageError(PrintUsage);
}

void PrintVersion(std::ostream& out) {
  out << "varnex-type " << VARNEX_VERSION << "\n";
}

// "{BS}" becomes the Backspace character, which KeyForCharacter presses as
}  // namespace

int main(int argc, char** argv) {
  int32_t kbd_type = 0;
  bool trace = false;
  bool tibetan_digits = false;
  bool have_text = false;
  std::string text;
  // Set by "--". After that every argument falls through to the TEXT branches, so a text such as
  // "--trace" can be typed.
  bool options_done = false;

  // Arguments are handled strictly from left to right: --help or --version answers as soon as it
  // is reached, but an error before it wins. A repeated --layout replaces the earlier one.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "--layout" || arg.rfind("--layout=", 0) == 0)) {
      std::string value;
      if (arg == "--layout") {
        // Steps onto the next argument whatever it looks like, so "--layout --trace" looks up a
        // layout called "--trace".
        if (++i >= argc) return Usage();
        value = argv[i];
      } else {
        // 9 is the length of "--layout=", so "--layout=acip" leaves "acip".
        value = arg.substr(9);
      }
      const KeyboardTypeRow* type = KeyboardTypeNamed(value.c_str());
      if (type == nullptr) {
        std::cerr << "varnex-type: unknown layout \"" << value << "\"\n";
        return Usage();
      }
      kbd_type = type->stored;
    } else if (!options_done && arg == "--tibetan-digits") {
      tibetan_digits = true;
    } else if (!options_done && arg == "--trace") {
      trace = true;
    } else if (!options_done && (arg == "--help" || arg == "-h")) {
      return Answer(PrintUsage);
    } else if (!options_done && arg == "--version") {
      // The size test lets a lone "-" through as TEXT; it does not mean standard input here.
      return Answer(PrintVersion);
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      std::cerr << "varnex-type: unknown option \"" << arg << "\"\n";
      return Usage();
    } else if (!have_text) {
      // A separate flag, because an empty TEXT argument is still a text: it must not fall back to
      // reading standard input.
      have_text = true;
      text = arg;
    } else {
      std::cerr << "varnex-type: more than one TEXT\n";
      return Usage();
    }
  }
  if (!have_text) {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }

  std::u32string characters;
  // The offset returned counts from 0 and the message from 1. Stopping here means the code below
  // can count and index whole characters.
  if (const auto bad = DecodeUtf8(text, &characters)) {
    std::cerr << "varnex-type: invalid UTF-8 at byte " << (*bad + 1) << "\n";
    return kUsageError;
  }

  const ParsedKeys keys = ParseKeys(text);
  if (keys.error_at) {
    // Offsets in characters, as the typist counts them.
    std::u32string before;
    // error_at is a byte offset, so the bytes before it are decoded to count characters. With "é"
    // (two bytes) ahead of the fault, error_at is 2, before.size() is 1 and the message says
    // character 2.
    DecodeUtf8(text.substr(0, *keys.error_at), &before);
    const char32_t bad = characters[before.size()];
    // Separates a character that has no key from a fault in how the keys are written, for which
    // the parser's own message is shown.
    if (bad > 0x7F || KeyStepForCharacter(bad) == std::nullopt) {
      std::cerr << "varnex-type: no key types " << DescribeCharacter(bad) << " at character "
                << (before.size() + 1) << "\n";
    } else {
      std::cerr << "varnex-type: at character " << (before.size() + 1) << ": " << keys.error
                << "\n";
    }
    return kUsageError;
  }
  Typist typist(kbd_type);
  // Must be set before the first key is pressed, or the early keys would be typed under the
  // default setting.
  typist.host().settings.tibetan_digits = tibetan_digits ? 1 : 0;
  std::vector<TraceStep> steps;
  for (const KeyStep& key : keys.steps) steps.push_back(typist.PressStep(key));

  if (trace) {
    for (const TraceStep& step : steps) std::cout << TraceLine(step) << "\n";
  } else {
    std::cout << EncodeUtf8(typist.host().text) << "\n";
  }
  // Forces buffered output out before the stream is tested, so that a failed write, such as to a
  // full disk, gives exit status 1.
  std::cout.flush();
  return std::cout ? 0 : 1;
}
