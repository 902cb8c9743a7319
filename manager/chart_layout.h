// The geometry of the keyboard chart, free of the platform so that it can be
// tested natively: where each of the 56 buttons goes for a given client size,
// how large the window may be on a monitor, and the label fonts' heights.
//
// The buttons keep the proportions of the dialog resource: a button's edges
// lie at the same fractions of the client area as in the resource's 290 by 50
// dialog units, so neighbours share their edges at every size.
#pragma once

#include <cstdint>

namespace chart {

// The chart's extent in the dialog resource, in dialog units.
inline constexpr int kDesignWidth = 290;
inline constexpr int kDesignHeight = 50;
// The height of every button there.
inline constexpr int kDesignKeyHeight = 10;
// The width of an ordinary key there.
inline constexpr int kDesignKeyWidth = 20;

struct Size {
  int width;
  int height;
};

struct Rect {
  int left;
  int top;
  int right;
  int bottom;
};

// A button's rectangle in pixels for a client area of the given size, from
// its rectangle in dialog units.
Rect PlaceButton(const Rect& design, Size client);

// The window size to use: wanted (frame included), scaled down in proportion
// when it is wider or taller than the work area, and never below minimum.
Size FitInto(Size wanted, Size work_area, Size minimum);

// The edges of the window that a drag by the frame moves; none for a drag by
// the caption, which moves the whole window.
struct DragEdges {
  bool left;
  bool top;
  bool right;
  bool bottom;
};

// The window rectangle after a drag from start by (dx, dy) on edges: the
// opposite edges stay, and the window is kept between minimum and maximum.
// With a shape (nonzero width and height), the client area keeps it: a side
// edge sets the width, the top or bottom edge the height, a corner whichever
// moved further, and the other follows. frame is what the frame, caption and
// menu bar add to the client area.
Rect DragRect(const Rect& start, DragEdges edges, int dx, int dy, Size frame, Size shape,
              Size minimum, Size maximum);

// The smallest window of the chart's shape (its client area's width and
// height) on a work area: a third of the work area's width, or wider where
// the keys would otherwise be less than kMinimumKeyPixels high at dpi.
inline constexpr int kMinimumKeyPixels = 12;
Size MinimumWindow(Size work_area, Size frame, Size shape, int dpi);

// Label font heights in pixels (the character height, without the internal
// leading; pass them negated to CreateFont) for keys of the given size:
// the key labels fill most of the key, the names ("Shift", "Caps") less.
int KeyLabelHeight(Size key);
int KeyNameHeight(Size key);

// The ink of a Tibetan face, measured at reference_height pixels (the
// character height): how far a plain letter (KA) reaches above and below the
// baseline, how high the highest vowel sign above reaches and how low the
// lowest subjoined letter or vowel sign below. Heights above the baseline
// are positive, below negative.
struct TibetanInk {
  int reference_height;
  int letter_top;
  int letter_bottom;
  int above_top;
  int below_bottom;
};

// The character height of the key-label face for a key: a plain letter
// (KA, whose stem reaches below the line) spans 90 % of the key's height,
// less on a narrow key.
// Without usable measurements (no Tibetan face) it is KeyLabelHeight's.
int TibetanLabelHeight(Size key, const TibetanInk& ink);
// The face for labels that would not fit with it, such as a vowel sign
// above or below a base: a letter with one still fills 90 % of the key.
int TibetanMarkHeight(Size key, const TibetanInk& ink);

// The ink of the face's Latin letters at reference_height pixels: how far a
// capital (H) reaches above the baseline and a descender (g, p) below it
// (negative).
struct LatinInk {
  int reference_height;
  int cap_top;
  int descender_bottom;
};

// The character height of the face for Latin labels (digits, punctuation,
// English letters) on a key: capitals as tall as a plain Tibetan letter of
// the key-label face reaches above the line, no larger than lets a capital
// centred on the key keep its descenders inside. Without measurements, the
// names' height.
int LatinLabelHeight(Size key, const TibetanInk& tibetan, const LatinInk& latin);

// The baseline of every Latin label on a button: the capitals' height
// (cap_top) centred, whatever the label's own ink, so that a row of labels
// stands on one line.
int LatinBaseline(int rect_top, int rect_bottom, int cap_top);

// The baseline that centres ink reaching from top to bottom (relative to
// the baseline, above positive) in a button from rect_top to rect_bottom.
int CentredBaseline(int rect_top, int rect_bottom, int ink_top, int ink_bottom);

// Converts between pixels at dpi and device-independent pixels (96 DPI).
int ToDips(int pixels, int dpi);
int FromDips(int dips, int dpi);

}  // namespace chart
