#include "engine/combine.h"

#include "engine/context.h"

namespace varnex {
namespace {

constexpr uint16_t kTsheg = 0x0F0B;       // MARK INTERSYLLABIC TSHEG
constexpr uint16_t kTshegBstar = 0x0F0C;  // MARK DELIMITER TSHEG BSTAR
constexpr uint16_t kShad = 0x0F0D;        // MARK SHAD
constexpr uint16_t kHalanta = 0x0F84;     // MARK HALANTA
constexpr uint16_t kLetterGa = 0x0F42;
constexpr uint16_t kLetterNga = 0x0F44;
constexpr uint16_t kVowelAa = 0x0F71;
constexpr uint16_t kReversedI = 0x0F80;
constexpr uint16_t kSubjoinedHa = 0x0FB7;
constexpr uint16_t kSubjoinedRa = 0x0FB2;
constexpr uint16_t kSubjoinedLa = 0x0FB3;
constexpr uint16_t kYigMgoInitial = 0x0F04;
constexpr uint16_t kYigMgoClosing = 0x0F05;
constexpr uint16_t kSpace = 0x0020;
constexpr uint16_t kSubjoinOffset = 0x50;

bool IsConsonant(uint16_t unit) {
  return unit >= 0x0F40 && unit <= 0x0F69;
}
bool IsSubjoinedConsonant(uint16_t unit) {
  return unit >= 0x0F90 && unit <= 0x0FB9;
}

// The aspirated letter of a base, or 0 when the unit is no base.
uint16_t AspiratedOf(uint16_t base) {
  for (const AspiratePair& pair : AspirateTable) {
    if (pair.base == base) return pair.aspirated;
  }
  return 0;
}

bool IsSpaceAfterMark(uint16_t unit) {
  for (uint16_t mark : SpaceAfterMarks) {
    if (mark == unit) return true;
  }
  return false;
}

void PutInFront(uint16_t* output, uint16_t unit) {
  uint32_t length = TextLength(output);
  for (uint32_t i = length + 1; i > 0; --i) output[i] = output[i - 1];
  output[0] = unit;
}

// A pair of units that doubles into one: the second press of the same key.
struct Doubling {
  uint16_t typed;
  uint16_t last;
  uint16_t result;
};

// Rules 22 to 28: marks that fold into a combined mark, erasing one unit.
constexpr Doubling kMarkDoublings[] = {
    {0x0F83, 0x0F83, 0x0F35}, {0x0F7E, 0x0F7E, 0x0F37}, {0x0F1A, 0x0F1B, 0x0F1C},
    {0x0F1A, 0x0F1A, 0x0F1B}, {0x0F1D, 0x0F1E, 0x0FCF}, {0x0F1D, 0x0F1D, 0x0F1E},
    {0x0F1D, 0x0F1A, 0x0F1F},
};

}  // namespace

const AspiratePair AspirateTable[kAspiratePairs] = {
    {0x0F42, 0x0F43}, {0x0F4C, 0x0F4D}, {0x0F51, 0x0F52}, {0x0F56, 0x0F57}, {0x0F5B, 0x0F5C},
    {0x0F92, 0x0F93}, {0x0F9C, 0x0F9D}, {0x0FA1, 0x0FA2}, {0x0FA6, 0x0FA7}, {0x0FAB, 0x0FAC},
};

const uint16_t SpaceAfterMarks[kSpaceAfterMarks] = {
    0x0F08, 0x0F0D, 0x0F0E, 0x0F0F, 0x0F10, 0x0F11, 0x0F1A,
    0x0F1B, 0x0F1C, 0x0F1D, 0x0F1E, 0x0F1F, 0x0FCF, 0x0F34,
};

void CombineWithContext(uint16_t* context, uint16_t* output, uint32_t* count) {
  uint32_t length = TextLength(context);
  if (length == 0 || output[0] == 0) return;

  const uint16_t n = output[0];
  const uint16_t l = context[length - 1];
  const bool has_p = length >= 2;
  const uint16_t p = has_p ? context[length - 2] : 0;

  auto erase = [&](uint32_t units) {
    length -= units;
    context[length] = 0;
    *count += units;
  };
  auto empty = [&] { context[0] = 0; };

  if (n == kShad) {
    if (l == kTsheg && has_p && p == kLetterNga) {  // rule 1
      erase(1);
      PutInFront(output, kTshegBstar);
    } else if (l == kLetterNga) {  // rule 2
      PutInFront(output, kTshegBstar);
    } else if (l == kShad) {  // rule 3
      output[0] = 0x0F0E;
      erase(1);
    }
    return;
  }
  if (n == 0x0F7A && l == 0x0F7A) {  // rule 4: E, E -> EE
    output[0] = 0x0F7B;
    erase(1);
    return;
  }
  if (n == 0x0F7C && l == 0x0F7C) {  // rule 5: O, O -> OO
    output[0] = 0x0F7D;
    erase(1);
    return;
  }
  if (n == kTsheg) {
    if (IsSpaceAfterMark(l)) {  // rule 6
      output[0] = kSpace;
      empty();
      return;
    }
    if (l == kTsheg && has_p && p == kLetterGa) {  // rule 7
      output[0] = kSpace;
      erase(1);
      empty();
      return;
    }
    if (l == kTsheg || l == kSpace) {  // rule 8
      output[0] = kSpace;
      empty();
      return;
    }
  }
  if (n == kTsheg || n == kTshegBstar) {
    // Rule 9. After GA (and NGA) the syllable stays open, so that a second
    // tsheg reaches rule 7 and a shad after NGA and a tsheg reaches rule 1.
    if (l != kLetterGa && l != kLetterNga) empty();
    return;
  }
  if (l == kHalanta && (IsConsonant(n) || IsSubjoinedConsonant(n))) {  // rules 10, 11
    if (IsConsonant(n)) output[0] = static_cast<uint16_t>(n + kSubjoinOffset);
    erase(1);
    const uint16_t aspirated = has_p ? AspiratedOf(p) : 0;
    if (output[0] == kSubjoinedHa && aspirated != 0) {  // the aspirate merge
      output[0] = aspirated;
      erase(1);
    }
    return;
  }
  if (n == kSubjoinedHa) {  // rule 12
    const uint16_t aspirated = AspiratedOf(l);
    if (aspirated != 0) {
      output[0] = aspirated;
      erase(1);
    }
    return;
  }
  if (n == kReversedI) {
    if (l == kVowelAa && has_p && p == kSubjoinedRa) {  // rule 13
      output[0] = 0x0F77;
      erase(2);
    } else if (l == kVowelAa && has_p && p == kSubjoinedLa) {  // rule 14
      output[0] = 0x0F79;
      erase(2);
    } else if (l == kVowelAa) {  // rule 15
      output[0] = 0x0F81;
      erase(1);
    } else if (l == kSubjoinedRa) {  // rule 16
      output[0] = 0x0F76;
      erase(1);
    } else if (l == kSubjoinedLa) {  // rule 17
      output[0] = 0x0F78;
      erase(1);
    }
    return;
  }
  if (l == kVowelAa && (n == 0x0F72 || n == 0x0F74)) {  // rules 18, 19
    output[0] = n == 0x0F72 ? 0x0F73 : 0x0F75;
    erase(1);
    return;
  }
  if (n == kYigMgoInitial) {  // rules 20, 21
    if ((l == kYigMgoClosing && has_p && p == kYigMgoInitial) || l == kYigMgoInitial) {
      output[0] = kYigMgoClosing;
    }
    return;
  }
  for (const Doubling& rule : kMarkDoublings) {  // rules 22 to 28
    if (rule.typed == n && rule.last == l) {
      output[0] = rule.result;
      erase(1);
      return;
    }
  }
}

}  // namespace varnex
