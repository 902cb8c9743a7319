#include "manager/chart_layout.h"

namespace chart {
namespace {

// value * numerator / denominator, rounded to nearest; all of them positive
// or zero in this file.
int Scale(int value, int numerator, int denominator) {
  if (denominator <= 0) return 0;
  const int64_t product = static_cast<int64_t>(value) * numerator;
  return static_cast<int>((product + denominator / 2) / denominator);
}

int AtLeast(int value, int minimum) {
  return value < minimum ? minimum : value;
}

}  // namespace

Rect PlaceButton(const Rect& design, Size client) {
  return {Scale(design.left, client.width, kDesignWidth),
          Scale(design.top, client.height, kDesignHeight),
          Scale(design.right, client.width, kDesignWidth),
          Scale(design.bottom, client.height, kDesignHeight)};
}

Size FitInto(Size wanted, Size work_area, Size minimum) {
  Size size = wanted;
  // One factor for both sides, so that the chart keeps its shape.
  if (work_area.width > 0 && size.width > work_area.width) {
    size = {work_area.width, Scale(size.height, work_area.width, size.width)};
  }
  if (work_area.height > 0 && size.height > work_area.height) {
    size = {Scale(size.width, work_area.height, size.height), work_area.height};
  }
  return {AtLeast(size.width, minimum.width), AtLeast(size.height, minimum.height)};
}

Size MinimumClient(int dpi) {
  const int key = Scale(kMinimumKeyPixels, dpi, 96);
  return {Scale(key, kDesignWidth, kDesignKeyHeight), Scale(key, kDesignHeight, kDesignKeyHeight)};
}

int KeyLabelHeight(Size key) {
  // Tibetan stacks reach far below the line: the face is sized so that a
  // letter with a vowel sign above and a subjoined letter below still fits;
  // a narrow key takes a smaller one.
  const int by_height = Scale(key.height, 3, 4);
  const int by_width = Scale(key.width, 3, 4);
  return AtLeast(by_height < by_width ? by_height : by_width, 6);
}

int KeyNameHeight(Size key) {
  const int by_height = Scale(key.height, 2, 5);
  const int by_width = Scale(key.width, 1, 3);
  return AtLeast(by_height < by_width ? by_height : by_width, 6);
}

int TibetanLabelHeight(Size key, const TibetanInk& ink) {
  const int letter = ink.letter_top - ink.letter_bottom;
  if (ink.reference_height <= 0 || letter <= 0) return KeyLabelHeight(key);
  // reference * (share of the key) / ink, as a character height.
  const int by_letter = Scale(ink.reference_height, key.height * 9, letter * 10);
  const int by_width = Scale(key.width, 3, 4);
  return AtLeast(by_letter < by_width ? by_letter : by_width, 6);
}

int TibetanMarkHeight(Size key, const TibetanInk& ink) {
  const int label = TibetanLabelHeight(key, ink);
  const int with_above =
      (ink.above_top > ink.letter_top ? ink.above_top : ink.letter_top) - ink.letter_bottom;
  const int with_below =
      ink.letter_top -
      (ink.below_bottom < ink.letter_bottom ? ink.below_bottom : ink.letter_bottom);
  const int stack = with_above > with_below ? with_above : with_below;
  if (ink.reference_height <= 0 || stack <= 0) return label;
  const int by_stack = Scale(ink.reference_height, key.height * 9, stack * 10);
  return AtLeast(by_stack < label ? by_stack : label, 6);
}

int CentredBaseline(int rect_top, int rect_bottom, int ink_top, int ink_bottom) {
  // The ink's middle (baseline - (top + bottom) / 2) on the button's middle.
  const int twice = rect_top + rect_bottom + ink_top + ink_bottom;
  return twice >= 0 ? twice / 2 : -((-twice + 1) / 2);
}

int ToDips(int pixels, int dpi) {
  return Scale(pixels, 96, dpi);
}

int FromDips(int dips, int dpi) {
  return Scale(dips, dpi, 96);
}

}  // namespace chart
