// Writes the fuzzer's seed corpus: typed prose in both layouts and a few
// streams that mix layout switches, mode changes, clicks, held keys and the
// busy flag of another process.
//
//   varnex-fuzz-seeds DIRECTORY
#include <cstdio>
#include <string>
#include <vector>

#include "bench/typing_streams.h"
#include "fuzz/event_stream.h"
#include "tools/typist.h"

using namespace varnex;

namespace {

using namespace fuzz_format;
using Bytes = std::vector<uint8_t>;

void Step(Bytes& out, uint8_t op, uint8_t a = 0, uint8_t b = 0) {
  out.insert(out.end(), {op, a, b});
}

void Type(Bytes& out, const std::string& keys) {
  for (char c : keys) {
    const std::optional<KeyStroke> key = KeyForCharacter(static_cast<unsigned char>(c));
    if (!key) continue;
    Step(out, static_cast<uint8_t>(kPress | (key->shift ? kShiftBit : 0)),
         static_cast<uint8_t>(key->scan_code));
  }
}

bool Write(const std::string& path, const Bytes& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: varnex-fuzz-seeds DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<std::pair<std::string, Bytes>> seeds;

  Bytes jola;
  Step(jola, kSetKbdType, 0);
  Type(jola, kJolaProse);
  seeds.emplace_back("jola-prose", jola);

  Bytes acip;
  Step(acip, kSetKbdType, 1);
  Type(acip, kAcipProse);
  seeds.emplace_back("acip-prose", acip);

  Bytes ewts;
  Step(ewts, kSetKbdType, 2);
  Type(ewts, kEwtsProse);
  seeds.emplace_back("ewts-prose", ewts);

  // EWTS: stacks that wait for their vowel, Sanskrit, marks, "+", "." and
  // tokens that begin as characters of their own; a syllable too long to
  // keep open; switches to the other layouts in the middle of a syllable.
  Bytes ewts_edges;
  Step(ewts_edges, kSetKbdType, 2);
  Type(ewts_edges, "bsgrubs brlabs g.yag k+Sha dz+ha -d+h oM a~M` hU~M kaH ka? k^a ka// 0123 ");
  Type(ewts_edges, std::string(40, 'r'));
  Type(ewts_edges, "gya r");
  Step(ewts_edges, kSetKbdType, 1);
  Type(ewts_edges, "g");
  Step(ewts_edges, kSetKbdType, 2);
  Type(ewts_edges, "ya -");
  Step(ewts_edges, kLeftButton, 0);
  Type(ewts_edges, "sh ~");
  Step(ewts_edges, kSetKbdType, 0);
  Type(ewts_edges, "a");
  Step(ewts_edges, kSetKbdType, 2);
  Type(ewts_edges, "M`");
  seeds.emplace_back("ewts-edges", ewts_edges);

  // Layout switches in the middle of syllables and growing tokens.
  Bytes mixed;
  Step(mixed, kSetKbdType, 1);
  Type(mixed, "b-sgrub k");
  Step(mixed, kSetKbdType, 0);
  Type(mixed, "h aga");
  Step(mixed, kSetKbdType, 1);
  Type(mixed, "h dz");
  Step(mixed, kSetKbdType, 2);
  Type(mixed, "h");
  Step(mixed, kSetKbdType, 1);
  Type(mixed, "h k'i ts /k/ kSH");
  seeds.emplace_back("layout-switches", mixed);

  // English typing, the lock keys, Control, clicks and reset keys.
  Bytes modes;
  Type(modes, "gah");
  Step(modes, kSetBypass, 1);
  Type(modes, "gah\n");
  Step(modes, kSetBypass, 0);
  Step(modes, kSetActivationKey, 2);
  Step(modes, kPressLockKey, 2);
  Type(modes, "ka");
  Step(modes, kPress | kControlBit, 37);
  Step(modes, kLeftButton, 0);
  Type(modes, "h");
  Step(modes, kLeftButton, 1);
  Step(modes, kOtherMessage, 5, 0x0F);
  Step(modes, kKeyDownOnly, 1, 0x1B);
  Step(modes, kKeyDownOnly | kAltBit, 7, 0x74);
  Step(modes, kKeyUpOnly, 37, 'K');
  Type(modes, "k");
  seeds.emplace_back("modes-and-resets", modes);

  // A held key runs the context to its capacity; another process's busy flag.
  Bytes held;
  Step(held, kSetKbdType, 1);
  Type(held, "a");
  for (int i = 0; i < 120; ++i) Step(held, kKeyDownOnly, 37, 'K');
  Step(held, kSetForeignBusy, 1);
  Type(held, "kh");
  Step(held, kSetForeignBusy, 0);
  Type(held, "h");
  Step(held, kSetKbdType, 0);
  for (int i = 0; i < 120; ++i) Step(held, kKeyDownOnly, 30, 'A');
  Type(held, "k");
  seeds.emplace_back("held-keys-and-busy", held);

  // Backspace inside syllables of every layout: undone stacks and tokens,
  // runs longer than the history undone back past it, a layout switch and
  // keys that end the history in between, provisional halantas at the end.
  Bytes corrections;
  for (uint8_t layout : {0, 1, 2}) {
    Step(corrections, kSetKbdType, layout);
    Type(corrections, "gah\bk rny\ba rgya\b\ba bkra shis\b\b\bis\n");
    Type(corrections, std::string(150, 'k') + std::string(160, '\b'));
    Type(corrections, "ka");
    Step(corrections, kSetKbdType, (layout + 1) % 3);
    Type(corrections, "h\b\b\b");
    Step(corrections, kKeyDownOnly, 1, 0x1B);  // Escape
    Type(corrections, "k\bka\b");
    // An unassigned virtual key between a key and its undo.
    Type(corrections, "ka");
    Step(corrections, kPress | kAltBit, 0, 0x97);
    Type(corrections, "\b\b");
    Step(corrections, kPressLockKey, 0);
    Step(corrections, kLeftButton, 0);
  }
  seeds.emplace_back("corrections", corrections);

  for (const auto& [name, bytes] : seeds) {
    if (!Write(dir + "/" + name, bytes)) {
      std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
      return 1;
    }
  }
  return 0;
}
