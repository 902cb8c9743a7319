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

namespace {

int Clamp(int value, int low, int high) {
  if (value > high) value = high;
  return value < low ? low : value;
}

int Distance(int a, int b) {
  return a > b ? a - b : b - a;
}

// The client width for a drag that keeps the shape, within the limits of
// the window (both its sides).
int ShapedClientWidth(int wanted_width, Size frame, Size shape, Size minimum, Size maximum) {
  const int low_by_height = Scale(minimum.height - frame.height, shape.width, shape.height);
  const int high_by_height = Scale(maximum.height - frame.height, shape.width, shape.height);
  const int low = AtLeast(minimum.width - frame.width, low_by_height);
  int high = maximum.width - frame.width;
  if (high_by_height < high) high = high_by_height;
  return Clamp(wanted_width, low, high < low ? low : high);
}

}  // namespace

Rect DragRect(const Rect& start, DragEdges edges, int dx, int dy, Size frame, Size shape,
              Size minimum, Size maximum) {
  const bool sideways = edges.left || edges.right;
  const bool upright = edges.top || edges.bottom;
  if (!sideways && !upright) {
    return {start.left + dx, start.top + dy, start.right + dx, start.bottom + dy};
  }
  int width = start.right - start.left + (edges.right ? dx : edges.left ? -dx : 0);
  int height = start.bottom - start.top + (edges.bottom ? dy : edges.top ? -dy : 0);
  if (shape.width > 0 && shape.height > 0) {
    const int start_client = start.right - start.left - frame.width;
    const int by_width = width - frame.width;
    const int by_height = Scale(AtLeast(height - frame.height, 0), shape.width, shape.height);
    int client = !upright    ? by_width
                 : !sideways ? by_height
                 : Distance(by_width, start_client) >= Distance(by_height, start_client)
                     ? by_width
                     : by_height;
    client = ShapedClientWidth(client, frame, shape, minimum, maximum);
    width = client + frame.width;
    height = Scale(client, shape.height, shape.width) + frame.height;
  } else {
    width = Clamp(width, minimum.width, AtLeast(maximum.width, minimum.width));
    height = Clamp(height, minimum.height, AtLeast(maximum.height, minimum.height));
  }
  const int left = edges.left ? start.right - width : start.left;
  const int top = edges.top ? start.bottom - height : start.top;
  return {left, top, left + width, top + height};
}

Size MinimumWindow(Size work_area, Size frame, Size shape, int dpi) {
  if (shape.width <= 0 || shape.height <= 0) shape = {kDesignWidth * 3, kDesignHeight * 4};
  const int key = Scale(kMinimumKeyPixels, dpi, 96);
  const int readable = Scale(key * kDesignHeight / kDesignKeyHeight, shape.width, shape.height);
  const int third = work_area.width / 3 - frame.width;
  const int client = third > readable ? third : readable;
  return {client + frame.width, Scale(client, shape.height, shape.width) + frame.height};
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

int LatinLabelHeight(Size key, const TibetanInk& tibetan, const LatinInk& latin) {
  const int depth = -latin.descender_bottom;
  if (latin.reference_height <= 0 || latin.cap_top <= 0 || depth < 0) return KeyNameHeight(key);
  const int letter = tibetan.letter_top - tibetan.letter_bottom;
  // How high the key-label face's KA reaches above the line, in pixels.
  const int letter_top =
      tibetan.reference_height > 0 && letter > 0 && tibetan.letter_top > 0
          ? Scale(TibetanLabelHeight(key, tibetan), tibetan.letter_top, tibetan.reference_height)
          : Scale(key.height, 3, 5);
  const int by_letter = Scale(latin.reference_height, letter_top, latin.cap_top);
  // A centred capital leaves (key - cap) / 2 below it for the descenders.
  const int by_fit =
      Scale(latin.reference_height, key.height * 9, (latin.cap_top + 2 * depth) * 10);
  const int by_width = Scale(key.width, 3, 5);
  int height = by_letter < by_fit ? by_letter : by_fit;
  if (by_width < height) height = by_width;
  return AtLeast(height, 6);
}

int LatinBaseline(int rect_top, int rect_bottom, int cap_top) {
  return CentredBaseline(rect_top, rect_bottom, cap_top, 0);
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
