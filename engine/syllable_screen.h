// What a window should show of the current syllable: where its caret stood
// when the syllable began and how many units the syllable has put on screen
// since. A window that shows fewer positions past that start than the
// syllable has units refused or removed some of them, and erasing them
// would erase the user's own text. Positions may be larger units than ours
// (Scintilla counts bytes), so only "fewer" is evidence.
#pragma once

#include <cstdint>

namespace varnex {

class SyllableScreen {
 public:
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;

  // The syllable begins with the caret at start (kUnknown: the window does
  // not say).
  void Begin(uint32_t start) {
    start_ = start;
    units_ = 0;
  }

  // The syllable erased erased units and typed typed units. Erasures beyond
  // its own units (the pending mark of the syllable before it, settled in
  // front of its first key) move its start back.
  void Typed(uint32_t erased, uint32_t typed) {
    if (erased > units_) {
      const uint32_t before = erased - units_;
      if (start_ != kUnknown) start_ = start_ > before ? start_ - before : 0;
      units_ = 0;
      erased = 0;
    }
    units_ = units_ - erased + typed;
  }

  // Whether a window whose caret now stands at caret may show the syllable
  // as typed.
  bool Holds(uint32_t caret) const {
    if (start_ == kUnknown || caret == kUnknown) return true;
    return caret >= start_ && caret - start_ >= units_;
  }

 private:
  uint32_t start_ = kUnknown;
  uint32_t units_ = 0;
};

}  // namespace varnex
