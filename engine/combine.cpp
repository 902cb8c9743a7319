#include "engine/combine.h"

#include "engine/context.h"

namespace varnex {

constexpr AspiratePair AspirateTable[kAspiratePairs] = {
    {0x0F42, 0x0F43}, {0x0F4C, 0x0F4D}, {0x0F51, 0x0F52}, {0x0F56, 0x0F57}, {0x0F5B, 0x0F5C},
    {0x0F92, 0x0F93}, {0x0F9C, 0x0F9D}, {0x0FA1, 0x0FA2}, {0x0FA6, 0x0FA7}, {0x0FAB, 0x0FAC},
};

constexpr uint16_t SpaceAfterMarks[kSpaceAfterMarks] = {
    0x0F08, 0x0F0D, 0x0F0E, 0x0F0F, 0x0F10, 0x0F11, 0x0F1A,
    0x0F1B, 0x0F1C, 0x0F1D, 0x0F1E, 0x0F1F, 0x0FCF, 0x0F34,
};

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

// Plain numeric ranges (they include the unassigned U+0F48 and U+0F98).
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

// A set of units of the Tibetan block U+0F00 to U+0FFF, one bit each.
constexpr uint16_t kTibetanBlockFirst = 0x0F00;
constexpr uint32_t kTibetanBlockUnits = 0x100;
struct TibetanUnitSet {
  uint64_t words[kTibetanBlockUnits / 64] = {};

  constexpr bool Contains(uint16_t unit) const {
    const uint32_t offset = static_cast<uint32_t>(unit) - kTibetanBlockFirst;  // wraps below
    return offset < kTibetanBlockUnits && ((words[offset / 64] >> (offset % 64)) & 1) != 0;
  }
};

constexpr TibetanUnitSet MakeTibetanUnitSet(const uint16_t* units, int count) {
  TibetanUnitSet set;
  for (int i = 0; i < count; ++i) {
    const uint32_t offset = units[i] - kTibetanBlockFirst;
    set.words[offset / 64] |= uint64_t{1} << (offset % 64);
  }
  return set;
}

// SpaceAfterMarks, derived from the list; the set holds each mark once only
// when every mark lies in the block and none is listed twice.
constexpr TibetanUnitSet kSpaceAfterMarkSet = MakeTibetanUnitSet(SpaceAfterMarks, kSpaceAfterMarks);

constexpr bool SetHoldsExactly(const TibetanUnitSet& set, const uint16_t* units, int count) {
  int members = 0;
  for (uint32_t offset = 0; offset < kTibetanBlockUnits; ++offset) {
    members += set.Contains(static_cast<uint16_t>(kTibetanBlockFirst + offset)) ? 1 : 0;
  }
  for (int i = 0; i < count; ++i) {
    if (units[i] < kTibetanBlockFirst || units[i] >= kTibetanBlockFirst + kTibetanBlockUnits) {
      return false;
    }
  }
  return members == count;
}
static_assert(SetHoldsExactly(kSpaceAfterMarkSet, SpaceAfterMarks, kSpaceAfterMarks),
              "SpaceAfterMarks: every mark in U+0F00..U+0FFF, none twice");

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
constexpr uint16_t kSnaLdan = 0x0F83;
constexpr uint16_t kRjesSuNgaRo = 0x0F7E;
constexpr uint16_t kRdelDkarGcig = 0x0F1A;
constexpr uint16_t kRdelNagGcig = 0x0F1D;
constexpr Doubling kMarkDoublings[] = {
    {kSnaLdan, 0x0F83, 0x0F35},      {kRjesSuNgaRo, 0x0F7E, 0x0F37},
    {kRdelDkarGcig, 0x0F1B, 0x0F1C}, {kRdelDkarGcig, 0x0F1A, 0x0F1B},
    {kRdelNagGcig, 0x0F1E, 0x0FCF},  {kRdelNagGcig, 0x0F1D, 0x0F1E},
    {kRdelNagGcig, 0x0F1A, 0x0F1F},
};

// CombineWithContextAt reaches the doublings only through the cases of these
// four marks.
constexpr bool DoublingsTypeOnlyTheFourMarks() {
  for (const Doubling& rule : kMarkDoublings) {
    if (rule.typed != kSnaLdan && rule.typed != kRjesSuNgaRo && rule.typed != kRdelDkarGcig &&
        rule.typed != kRdelNagGcig) {
      return false;
    }
  }
  return true;
}
static_assert(DoublingsTypeOnlyTheFourMarks());

}  // namespace

void CombineWithContext(uint16_t* context, uint16_t* output, uint32_t* count) {
  CombineWithContextAt(context, TextLength(context), output, count);
}

uint32_t CombineWithContextAt(uint16_t* context, uint32_t length, uint16_t* output,
                              uint32_t* count) {
  if (length == 0 || output[0] == 0) return length;

  const uint16_t n = output[0];
  const uint16_t l = context[length - 1];
  const bool has_p = length >= 2;
  const uint16_t p = has_p ? context[length - 2] : 0;

  auto erase = [&](uint32_t units) {
    length -= units;
    context[length] = 0;
    *count += units;
  };
  auto empty = [&] {
    context[0] = 0;
    length = 0;
  };

  // Letters first: they are most of what is typed, and only rules 10 to 12
  // concern them.
  if (IsConsonant(n) || IsSubjoinedConsonant(n)) {
    if (l == kHalanta) {  // rules 10, 11
      if (IsConsonant(n)) output[0] = static_cast<uint16_t>(n + kSubjoinOffset);
      erase(1);
      if (output[0] == kSubjoinedHa && has_p) {  // the aspirate merge
        const uint16_t aspirated = AspiratedOf(p);
        if (aspirated != 0) {
          output[0] = aspirated;
          erase(1);
        }
      }
    } else if (n == kSubjoinedHa) {  // rule 12
      const uint16_t aspirated = AspiratedOf(l);
      if (aspirated != 0) {
        output[0] = aspirated;
        erase(1);
      }
    }
    return length;
  }

  switch (n) {
    case kShad:
      if (l == kTsheg && has_p && p == kLetterNga) {  // rule 1
        erase(1);
        PutInFront(output, kTshegBstar);
      } else if (l == kLetterNga) {  // rule 2
        PutInFront(output, kTshegBstar);
      } else if (l == kShad) {  // rule 3
        output[0] = 0x0F0E;
        erase(1);
      }
      break;
    case 0x0F7A:  // rule 4: E, E -> EE
      if (l == 0x0F7A) {
        output[0] = 0x0F7B;
        erase(1);
      }
      break;
    case 0x0F7C:  // rule 5: O, O -> OO
      if (l == 0x0F7C) {
        output[0] = 0x0F7D;
        erase(1);
      }
      break;
    case kTsheg:
      if (kSpaceAfterMarkSet.Contains(l)) {  // rule 6
        output[0] = kSpace;
        empty();
        break;
      }
      if (l == kTsheg && has_p && p == kLetterGa) {  // rule 7
        output[0] = kSpace;
        erase(1);
        empty();
        break;
      }
      if (l == kTsheg || l == kSpace) {  // rule 8
        output[0] = kSpace;
        empty();
        break;
      }
      [[fallthrough]];
    case kTshegBstar:
      // Rule 9. After GA (and NGA) the syllable stays open, so that a second
      // tsheg reaches rule 7 and a shad after NGA and a tsheg reaches rule 1.
      if (l != kLetterGa && l != kLetterNga) empty();
      break;
    case kReversedI:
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
      break;
    case 0x0F72:  // rules 18, 19
    case 0x0F74:
      if (l == kVowelAa) {
        output[0] = n == 0x0F72 ? 0x0F73 : 0x0F75;
        erase(1);
      }
      break;
    case kYigMgoInitial:  // rules 20, 21
      if ((l == kYigMgoClosing && has_p && p == kYigMgoInitial) || l == kYigMgoInitial) {
        output[0] = kYigMgoClosing;
      }
      break;
    case kSnaLdan:  // rules 22 to 28
    case kRjesSuNgaRo:
    case kRdelDkarGcig:
    case kRdelNagGcig:
      for (const Doubling& rule : kMarkDoublings) {
        if (rule.typed == n && rule.last == l) {
          output[0] = rule.result;
          erase(1);
          break;
        }
      }
      break;
    default:
      break;
  }
  return length;
}

}  // namespace varnex
