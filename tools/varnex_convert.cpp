// varnex-convert: converts text that already exists between EWTS (Extended
// Wylie) and Tibetan Unicode, streaming: files of any size in constant
// memory.
//
//   varnex-convert --from ewts --to tibetan [FILE...]
//   varnex-convert --from tibetan --to ewts [FILE...]
//   varnex-convert --keys jola|tcrc|acip|ewts [--tibetan-digits] [FILE...]
//   varnex-convert --help | --version
//
// --keys prints the keys that type the (Tibetan) text in that keyboard type,
// in the key notation of varnex-type. Input and output are UTF-8. A
// character that cannot be converted or typed, and input that is no UTF-8, is
// named on standard error with its line and column; the rest is still
// converted, and the exit status is 2.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "engine/convert_output.h"
#include "engine/ewts_to_tibetan.h"
#include "engine/keyboard_types.h"
#include "engine/keytable.h"
#include "engine/text_keys.h"
#include "engine/tibetan_to_ewts.h"
#include "tools/command_line.h"
#include "tools/key_notation.h"
#include "tools/utf8.h"
#include "varnex_version.h"

using namespace varnex;

namespace {

constexpr int kConversionProblems = 2;
// Problems named one by one; after them only their number.
constexpr uint64_t kMaxProblemMessages = 1000;

void PrintUsage(std::ostream& out) {
  out << "usage: varnex-convert --from ewts --to tibetan [FILE...]\n"
         "       varnex-convert --from tibetan --to ewts [FILE...]\n"
         "       varnex-convert --keys jola|tcrc|acip|ewts [--tibetan-digits] [FILE...]\n"
         "       varnex-convert --help | --version\n"
         "Converts the FILEs (or standard input; \"-\" is standard input too) and\n"
         "writes the result to standard output, UTF-8 in and out.\n"
         "  --from ewts --to tibetan  EWTS (Extended Wylie) to Tibetan Unicode, as\n"
         "                            jsewts converts it; [...] passes as written,\n"
         "                            \\uXXXX and \\UXXXXXXXX give that character\n"
         "  --from tibetan --to ewts  Tibetan Unicode to EWTS, as jsewts writes it;\n"
         "                            other text goes into [...]\n"
         "  --keys LAYOUT             the keys that type the text in that keyboard\n"
         "                            type, as varnex-type reads them: a printable\n"
         "                            character for its key, a newline for Enter,\n"
         "                            {Shift+space} and the like for other keys, {{\n"
         "                            and }} for the braces\n"
         "  --tibetan-digits          with --keys: the Tibetan digits setting is on\n"
         "  --help                    this text\n"
         "  --version                 the version of varnex-convert\n"
         "A character that cannot be converted or typed, and input that is no UTF-8,\n"
         "is named on standard error with its line and column; the rest is still\n"
         "converted and the exit status is 2.\n";
}

int Usage() {
  return UsageError(PrintUsage);
}

void PrintVersion(std::ostream& out) {
  out << "varnex-convert " << VARNEX_VERSION << "\n";
}

const char* Explain(ConvertProblemKind kind) {
  switch (kind) {
    case ConvertProblemKind::NotEwts:
      return "it means nothing in EWTS here (text that is not Tibetan goes in [...]); kept as "
             "it is";
    case ConvertProblemKind::BadEscape:
      return "\\u needs 4 and \\U 8 hexadecimal digits after it";
    case ConvertProblemKind::EscapeNoCharacter:
      return "the escape names no character (a surrogate or beyond U+10FFFF); U+FFFD written";
    case ConvertProblemKind::UnclosedBracket:
      return "no \"]\" closes it; the rest of the text is kept as it is";
    case ConvertProblemKind::SignWithoutLetter:
      return "no letter before this sign; written as a \\u escape";
    case ConvertProblemKind::StackTooLong:
      return "the stack that starts here is too long; cut here";
    case ConvertProblemKind::InvalidInput:
      break;
  }
  return "";
}

// Where the converted text goes: UTF-8 on standard output; the problems on
// standard error.
class ToolOutput final : public ConvertOutput {
 public:
  explicit ToolOutput(std::FILE* out)
      : out_(out), bytes_(kFlushBytes + 4 * ConvertBuffer::kUnits) {}

  void set_source(const std::string& name) { source_ = name; }

  void Write(const char32_t* text, uint32_t length) override {
    if (used_ + 4 * size_t{length} > bytes_.size()) Flush();
    char* out = bytes_.data() + used_;
    for (uint32_t i = 0; i < length; ++i) {
      const char32_t c = text[i];
      if (c < 0x80) {
        *out++ = static_cast<char>(c);
      } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
      } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    used_ = static_cast<size_t>(out - bytes_.data());
    if (used_ >= kFlushBytes) Flush();
  }

  void Report(const ConvertProblem& problem) override {
    if (problem.kind != ConvertProblemKind::InvalidInput) {
      Name(problem.position, "cannot convert " + DescribeCharacter(problem.code_point) + ": " +
                                 Explain(problem.kind));
      return;
    }
    Name(problem.position, "invalid UTF-8 (" + TakeInvalidBytes() + "); U+FFFD written");
  }

  // Bytes that are no UTF-8, in the order the converter will report them.
  void AddInvalidUtf8(const unsigned char* bytes, size_t count) {
    std::string shown;
    for (size_t i = 0; i < count; ++i) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "%s0x%02X", i > 0 ? " " : "", bytes[i]);
      shown += byte;
    }
    invalid_bytes_.push_back(shown);
  }

  void WriteBytes(std::string_view text) {
    if (used_ + text.size() > bytes_.size()) Flush();
    if (text.size() > bytes_.size()) {
      if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) write_failed_ = true;
      return;
    }
    std::memcpy(bytes_.data() + used_, text.data(), text.size());
    used_ += text.size();
    if (used_ >= kFlushBytes) Flush();
  }

  // The bytes of the next invalid UTF-8 the decoder found.
  std::string TakeInvalidBytes() {
    std::string bytes = "?";
    if (!invalid_bytes_.empty()) {
      bytes = invalid_bytes_.front();
      invalid_bytes_.pop_front();
    }
    return bytes;
  }

  void Name(TextPosition at, const std::string& what) {
    if (++problems_ > kMaxProblemMessages) return;
    std::fprintf(stderr, "varnex-convert: %s%sline %llu, column %llu: %s\n", source_.c_str(),
                 source_.empty() ? "" : ": ", static_cast<unsigned long long>(at.line),
                 static_cast<unsigned long long>(at.column), what.c_str());
  }

  void Flush() {
    if (used_ > 0 && std::fwrite(bytes_.data(), 1, used_, out_) != used_) write_failed_ = true;
    used_ = 0;
  }
  bool write_failed() const { return write_failed_ || std::ferror(out_) != 0; }
  uint64_t problems() const { return problems_; }

 private:
  static constexpr size_t kFlushBytes = 1 << 16;

  std::FILE* out_;
  std::vector<char> bytes_;
  size_t used_ = 0;
  std::string source_;
  std::deque<std::string> invalid_bytes_;  // the converter holds a few characters only
  uint64_t problems_ = 0;
  bool write_failed_ = false;
};

// UTF-8 to code points across the pieces of a file. Each maximal piece of a
// sequence that is no UTF-8 becomes one kInvalidInput, which the converter
// reports.
class Utf8Decoder {
 public:
  explicit Utf8Decoder(ToolOutput& output) : output_(output) {}

  // Decodes bytes into code points (at most one per byte, plus the pending
  // ones: out has room for count + 4).
  size_t Decode(const unsigned char* bytes, size_t count, char32_t* out) {
    size_t written = 0;
    size_t i = 0;
    while (i < count && needed_ > 0) i += Step(bytes[i], out, &written) ? 1 : 0;
    while (i < count) {
      const unsigned char byte = bytes[i];
      if (byte < 0x80) {
        out[written++] = byte;
        ++i;
        continue;
      }
      // A whole three-byte sequence (all of Tibetan) at once.
      if (byte >= 0xE0 && byte <= 0xEF && i + 2 < count) {
        const unsigned char second = bytes[i + 1], third = bytes[i + 2];
        const unsigned char low = byte == 0xE0 ? 0xA0 : 0x80, high = byte == 0xED ? 0x9F : 0xBF;
        if (second >= low && second <= high && (third & 0xC0) == 0x80) {
          out[written++] = (static_cast<char32_t>(byte & 0x0F) << 12) |
                           (static_cast<char32_t>(second & 0x3F) << 6) | (third & 0x3F);
          i += 3;
          continue;
        }
      }
      i += Step(byte, out, &written) ? 1 : 0;
      while (i < count && needed_ > 0) i += Step(bytes[i], out, &written) ? 1 : 0;
    }
    return written;
  }

  // The end of the input: a sequence cut short is invalid.
  size_t Finish(char32_t* out) {
    size_t written = 0;
    if (needed_ > 0) Invalid(out, &written);
    return written;
  }

 private:
  // One byte through the decoder; false when it did not take the byte, which
  // then starts afresh.
  bool Step(unsigned char byte, char32_t* out, size_t* written) {
    if (needed_ == 0) {
      if (byte < 0x80) {
        out[(*written)++] = byte;
      } else {
        Start(byte, out, written);
      }
      return true;
    }
    if (byte < low_ || byte > high_) {
      Invalid(out, written);
      return false;
    }
    pending_[pending_count_++] = byte;
    value_ = (value_ << 6) | (byte & 0x3F);
    low_ = 0x80;
    high_ = 0xBF;
    if (--needed_ == 0) {
      out[(*written)++] = value_;
      pending_count_ = 0;
    }
    return true;
  }

  void Start(unsigned char byte, char32_t* out, size_t* written) {
    pending_[0] = byte;
    pending_count_ = 1;
    low_ = 0x80;
    high_ = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
      needed_ = 1;
      value_ = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needed_ = 2;
      value_ = byte & 0x0F;
      if (byte == 0xE0) low_ = 0xA0;   // no overlong forms
      if (byte == 0xED) high_ = 0x9F;  // no surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      needed_ = 3;
      value_ = byte & 0x07;
      if (byte == 0xF0) low_ = 0x90;
      if (byte == 0xF4) high_ = 0x8F;  // nothing beyond U+10FFFF
    } else {
      Invalid(out, written);
    }
  }

  void Invalid(char32_t* out, size_t* written) {
    output_.AddInvalidUtf8(pending_, pending_count_);
    out[(*written)++] = kInvalidInput;
    needed_ = 0;
    pending_count_ = 0;
  }

  ToolOutput& output_;
  unsigned char pending_[4] = {};
  uint32_t pending_count_ = 0;
  uint32_t needed_ = 0;
  char32_t value_ = 0;
  unsigned char low_ = 0x80, high_ = 0xBF;
};

// The notation of each key that a TextKeys hands out, by its scan code and
// Shift: the character it types, or its name in braces.
class KeyNotations {
 public:
  KeyNotations() {
    for (uint32_t scan = 0; scan < kKeyTableRows; ++scan) {
      for (int shift = 0; shift <= 1; ++shift) notations_[scan][shift] = KeyNotation(scan, shift);
    }
    enter_ = KeyNotation(kTextKeyEnterScanCode, false);
  }

  std::string_view Of(const TextKey& key) const {
    if (key.scan_code == kTextKeyEnterScanCode) return enter_;
    if (key.scan_code >= kKeyTableRows) return {};
    return notations_[key.scan_code][key.shift ? 1 : 0];
  }

 private:
  std::string notations_[kKeyTableRows][2];
  std::string enter_;
};

bool Before(TextPosition a, TextPosition b) {
  return a.line < b.line || (a.line == b.line && a.column < b.column);
}

// Where the keys go: their notation on standard output; the characters no
// key types, named on standard error.
class KeysOutput final : public TextKeySink {
 public:
  KeysOutput(ToolOutput& output, const KeyNotations& notations, std::string layout)
      : output_(output), notations_(notations), layout_(std::move(layout)) {}

  void Key(const TextKey& key) override { output_.WriteBytes(notations_.Of(key)); }

  void Untypeable(char32_t code_point, uint64_t line, uint64_t column) override {
    const TextPosition at{line, column};
    // U+FFFD that stands for invalid UTF-8 has been named as such already.
    while (!invalid_.empty() && Before(invalid_.front(), at)) invalid_.pop_front();
    if (code_point == kReplacementCharacter && !invalid_.empty() && invalid_.front().line == line &&
        invalid_.front().column == column) {
      invalid_.pop_front();
      return;
    }
    output_.Name(at, "no key of the " + layout_ + " layout types " + DescribeCharacter(code_point) +
                         " here; left out");
  }

  // Bytes that are no UTF-8 at at: named now. U+FFFD stands for them in the
  // text, which a keyboard type may type (EWTS, as an escape) or name as
  // having no key.
  void InvalidAt(TextPosition at) {
    output_.Name(at, "invalid UTF-8 (" + output_.TakeInvalidBytes() + "); read as U+FFFD");
    if (invalid_.size() == kMaxInvalidHeld) invalid_.pop_front();
    invalid_.push_back(at);
  }

 private:
  ToolOutput& output_;
  const KeyNotations& notations_;
  std::string layout_;
  // The last places of invalid UTF-8: those that TextKeys has not reported
  // yet are in the piece it holds.
  static constexpr size_t kMaxInvalidHeld = 1024;
  std::deque<TextPosition> invalid_;
};

// The keys of one input (already open), through keys to their output.
bool KeysOfStream(std::FILE* in, TextKeys& keys, KeysOutput& sink, ToolOutput& output) {
  static constexpr size_t kChunk = 1 << 16;
  std::vector<unsigned char> bytes(kChunk);
  std::vector<char32_t> code_points(kChunk + 4);
  Utf8Decoder decoder(output);
  TextPosition at;
  auto put = [&](size_t count) {
    for (size_t i = 0; i < count; ++i) {
      char32_t c = code_points[i];
      if (c == kInvalidInput) {
        sink.InvalidAt(at);
        c = kReplacementCharacter;
      }
      keys.Put(c);
      if (c == U'\n') {
        ++at.line;
        at.column = 1;
      } else {
        ++at.column;
      }
    }
  };
  for (;;) {
    const size_t read = std::fread(bytes.data(), 1, kChunk, in);
    if (read > 0) put(decoder.Decode(bytes.data(), read, code_points.data()));
    if (read < kChunk) break;
  }
  const bool read_failed = std::ferror(in) != 0;
  put(decoder.Finish(code_points.data()));
  keys.Finish();
  output.Flush();
  return !read_failed;
}

enum class Direction { EwtsToTibetan, TibetanToEwts };

// Converts one input (already open) to standard output.
template <typename Converter>
bool ConvertStream(std::FILE* in, ToolOutput& output) {
  static constexpr size_t kChunk = 1 << 16;
  std::vector<unsigned char> bytes(kChunk);
  std::vector<char32_t> code_points(kChunk + 4);
  Converter converter(output);
  Utf8Decoder decoder(output);
  for (;;) {
    const size_t read = std::fread(bytes.data(), 1, kChunk, in);
    if (read > 0) {
      converter.Put(code_points.data(), decoder.Decode(bytes.data(), read, code_points.data()));
    }
    if (read < kChunk) break;
  }
  const bool read_failed = std::ferror(in) != 0;
  converter.Put(code_points.data(), decoder.Finish(code_points.data()));
  converter.Finish();
  output.Flush();
  return !read_failed;
}

bool Convert(Direction direction, std::FILE* in, ToolOutput& output) {
  return direction == Direction::EwtsToTibetan ? ConvertStream<EwtsToTibetan>(in, output)
                                               : ConvertStream<TibetanToEwts>(in, output);
}

}  // namespace

int main(int argc, char** argv) {
  std::string from, to, keys_layout;
  bool tibetan_digits = false;
  std::vector<std::string> files;
  bool options_done = false;

  auto value_of = [&](int* i, const std::string& arg, const char* name, std::string* value) {
    const std::string option = std::string("--") + name;
    if (arg == option) {
      if (*i + 1 >= argc) return false;
      *value = argv[++*i];
      return true;
    }
    *value = arg.substr(option.size() + 1);
    return true;
  };
  auto is_option = [](const std::string& arg, const char* name) {
    const std::string option = std::string("--") + name;
    return arg == option || arg.rfind(option + "=", 0) == 0;
  };

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && is_option(arg, "from")) {
      if (!value_of(&i, arg, "from", &from)) return Usage();
    } else if (!options_done && is_option(arg, "to")) {
      if (!value_of(&i, arg, "to", &to)) return Usage();
    } else if (!options_done && is_option(arg, "keys")) {
      if (!value_of(&i, arg, "keys", &keys_layout)) return Usage();
    } else if (!options_done && arg == "--tibetan-digits") {
      tibetan_digits = true;
    } else if (!options_done && (arg == "--help" || arg == "-h")) {
      return Answer(PrintUsage);
    } else if (!options_done && arg == "--version") {
      return Answer(PrintVersion);
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      std::cerr << "varnex-convert: unknown option \"" << arg << "\"\n";
      return Usage();
    } else {
      files.push_back(arg);
    }
  }

  const KeyboardTypeRow* keyboard = nullptr;
  Direction direction = Direction::EwtsToTibetan;
  if (!keys_layout.empty()) {
    keyboard = KeyboardTypeNamed(keys_layout.c_str());
    if (keyboard == nullptr) {
      std::cerr << "varnex-convert: unknown layout \"" << keys_layout << "\"\n";
      return Usage();
    }
    if (!from.empty() || !to.empty()) {
      std::cerr << "varnex-convert: --keys takes the text as it is: no --from or --to\n";
      return Usage();
    }
  } else if (tibetan_digits) {
    std::cerr << "varnex-convert: --tibetan-digits goes with --keys\n";
    return Usage();
  } else if (from == "ewts" && to == "tibetan") {
    direction = Direction::EwtsToTibetan;
  } else if (from == "tibetan" && to == "ewts") {
    direction = Direction::TibetanToEwts;
  } else {
    if (from.empty() || to.empty()) {
      std::cerr << "varnex-convert: say what to do: --from ewts --to tibetan, --from tibetan "
                   "--to ewts, or --keys LAYOUT\n";
    } else {
      std::cerr << "varnex-convert: cannot convert from \"" << from << "\" to \"" << to << "\"\n";
    }
    return Usage();
  }

#ifdef _WIN32
  // Bytes as they are: line ends pass unchanged.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (files.empty()) files.push_back("-");
  ToolOutput output(stdout);
  std::optional<KeyNotations> notations;
  std::optional<KeysOutput> keys_output;
  std::optional<TextKeys> keys;
  if (keyboard != nullptr) {
    std::string layout = keyboard->name;
    for (char& c : layout) c = static_cast<char>(c - 'a' + 'A');
    notations.emplace();
    keys_output.emplace(output, *notations, layout);
    keys.emplace(keyboard->stored, tibetan_digits, *keys_output);
  }
  bool io_failed = false;
  for (const std::string& file : files) {
    const bool standard_input = file == "-";
    std::FILE* in = standard_input ? stdin : std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
      std::fprintf(stderr, "varnex-convert: cannot read %s: %s\n", file.c_str(),
                   std::strerror(errno));
      io_failed = true;
      continue;
    }
    output.set_source(files.size() > 1 || !standard_input ? file : "");
    const bool read =
        keys ? KeysOfStream(in, *keys, *keys_output, output) : Convert(direction, in, output);
    if (!read) {
      std::fprintf(stderr, "varnex-convert: error reading %s\n",
                   standard_input ? "standard input" : file.c_str());
      io_failed = true;
    }
    if (!standard_input) std::fclose(in);
  }
  std::fflush(stdout);
  if (output.problems() > kMaxProblemMessages) {
    std::fprintf(stderr, "varnex-convert: %llu characters in all could not be converted\n",
                 static_cast<unsigned long long>(output.problems()));
  }
  if (io_failed || output.write_failed()) return kOutputError;
  return output.problems() > 0 ? kConversionProblems : 0;
}
