// The chart's geometry: buttons in the resource's proportions at any size,
// the window fitted to a monitor's work area, the label font heights.
#include "manager/chart_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using chart::Rect;
using chart::Size;

// The rows of the chart in dialog units: x, width of each button, in order.
std::vector<Rect> DesignButtons() {
  std::vector<Rect> buttons;
  const auto row = [&](int y, std::vector<int> widths) {
    int x = 0;
    for (int width : widths) {
      buttons.push_back({x, y, x + width, y + 10});
      x += width;
    }
    EXPECT_EQ(x, chart::kDesignWidth) << "row at " << y;
  };
  row(0, {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 30});
  row(10, {30, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20});
  row(20, {37, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 33});
  row(30, {47, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 43});
  row(40, {47, 200, 43});
  return buttons;
}

TEST(PlaceButton, NeighboursShareEdgesAndTheRowsFillTheClientAtAnySize) {
  const std::vector<Rect> design = DesignButtons();
  ASSERT_EQ(design.size(), 56u);
  for (Size client :
       {Size{290, 50}, Size{983, 171}, Size{1457, 253}, Size{700, 333}, Size{471, 80}}) {
    SCOPED_TRACE(testing::Message() << client.width << "x" << client.height);
    for (size_t i = 0; i < design.size(); ++i) {
      const Rect place = chart::PlaceButton(design[i], client);
      EXPECT_GT(place.right, place.left);
      EXPECT_GT(place.bottom, place.top);
      if (design[i].left == 0) {
        EXPECT_EQ(place.left, 0);
      }
      if (design[i].right == chart::kDesignWidth) {
        EXPECT_EQ(place.right, client.width);
      }
      if (design[i].bottom == chart::kDesignHeight) {
        EXPECT_EQ(place.bottom, client.height);
      }
      if (i + 1 < design.size() && design[i + 1].top == design[i].top) {
        EXPECT_EQ(chart::PlaceButton(design[i + 1], client).left, place.right) << "gap after " << i;
      }
    }
  }
}

TEST(PlaceButton, PositionsStayInProportion) {
  // The Space bar: 47 to 247 of 290, the bottom fifth of the height.
  const Rect space = chart::PlaceButton({47, 40, 247, 50}, {1160, 200});
  EXPECT_EQ(space.left, 188);
  EXPECT_EQ(space.right, 988);
  EXPECT_EQ(space.top, 160);
  EXPECT_EQ(space.bottom, 200);
  // An ordinary key is twice as wide as high in a chart of the design's shape.
  const Rect key = chart::PlaceButton({0, 0, 20, 10}, {870, 150});
  EXPECT_EQ(key.right - key.left, 60);
  EXPECT_EQ(key.bottom - key.top, 30);
}

TEST(FitInto, ALargerWindowIsScaledDownInProportionToTheWorkArea) {
  const Size minimum = {300, 80};
  struct Case {
    Size wanted, work, fitted;
  };
  const Case cases[] = {
      // The 200 % chart on a 1920 x 1080 screen with a 40-pixel taskbar.
      {{1980, 380}, {1920, 1040}, {1920, 368}},
      // Too high only, too wide and too high.
      {{1000, 1200}, {1920, 1040}, {867, 1040}},
      {{4000, 2000}, {1000, 800}, {1000, 500}},
      // Fits: unchanged; below the minimum: raised to it.
      {{1500, 300}, {1920, 1040}, {1500, 300}},
      {{100, 20}, {1920, 1040}, {300, 80}},
  };
  for (const Case& c : cases) {
    const Size fitted = chart::FitInto(c.wanted, c.work, minimum);
    EXPECT_EQ(fitted.width, c.fitted.width) << c.wanted.width << "x" << c.wanted.height;
    EXPECT_EQ(fitted.height, c.fitted.height) << c.wanted.width << "x" << c.wanted.height;
  }
}

TEST(MinimumWindow, AThirdOfTheWorkAreaInTheChartsShapeOrReadableKeys) {
  const Size frame = {16, 82};
  const Size shape = {1015, 269};  // the chart at 96 DPI
  // 1920 wide at 150 %: a third of the width, the height in the shape.
  const Size at_144 = chart::MinimumWindow({1920, 1040}, frame, shape, 144);
  EXPECT_EQ(at_144.width, 640);
  EXPECT_EQ(at_144.height, (640 - 16) * 269 / 1015 + 82);
  // A narrow work area at 200 %: the keys stay 24 pixels high.
  const Size narrow = chart::MinimumWindow({600, 1040}, frame, shape, 192);
  EXPECT_EQ(narrow.height - frame.height, 5 * 2 * chart::kMinimumKeyPixels);
  EXPECT_NEAR(narrow.width - frame.width, 120 * 1015 / 269, 1);
}

TEST(DragRect, TheCaptionMovesAndTheFrameResizesInTheChartsShape) {
  const Size frame = {10, 80};
  const Size shape = {1000, 250};  // 4 to 1
  const Size minimum = {300, 80 + 73};
  const Size maximum = {1920, 1040};
  const Rect start = {100, 200, 100 + 1010, 200 + 330};  // client 1000 x 250
  using Edges = chart::DragEdges;
  struct Case {
    const char* name;
    Edges edges;
    int dx, dy;
    Rect wanted;
  };
  const Case cases[] = {
      {"caption", {false, false, false, false}, 40, -30, {140, 170, 1150, 500}},
      // The right edge sets the width; the height follows, the top stays.
      {"right", {false, false, true, false}, -200, 0, {100, 200, 910, 480}},
      // The bottom edge sets the height; the width follows, the left stays.
      {"bottom", {false, false, false, true}, 0, -50, {100, 200, 910, 480}},
      // The left edge: the right edge stays.
      {"left", {true, false, false, false}, 200, 0, {300, 200, 1110, 480}},
      // The top-left corner: the bottom-right corner stays; the side that
      // moved further (here the width) decides.
      {"top left", {true, true, false, false}, 400, 10, {500, 300, 1110, 530}},
      // Not below the minimum in either side (here the height's: 73 x 4
      // wide), not above the work area.
      {"right, too far in", {false, false, true, false}, -2000, 0, {100, 200, 402, 353}},
      {"bottom, too far out", {false, false, false, true}, 0, 5000, {100, 200, 100 + 3850, 1240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect got = chart::DragRect(start, c.edges, c.dx, c.dy, frame, shape, minimum, maximum);
    const int client_width = got.right - got.left - frame.width;
    const int client_height = got.bottom - got.top - frame.height;
    EXPECT_NEAR(client_width, 4 * client_height, 4) << "the shape is kept";
    if (std::string(c.name) == "bottom, too far out") {
      // Within the work area, in whichever side limits first.
      EXPECT_LE(got.right - got.left, maximum.width);
      EXPECT_LE(got.bottom - got.top, maximum.height);
      continue;
    }
    EXPECT_EQ(got.left, c.wanted.left);
    EXPECT_EQ(got.top, c.wanted.top);
    EXPECT_EQ(got.right, c.wanted.right);
    EXPECT_EQ(got.bottom, c.wanted.bottom);
  }
}

TEST(LabelFonts, TheKeyLabelsFillMostOfTheKeyAndTheNamesLess) {
  for (int height : {16, 24, 34, 50, 80}) {
    SCOPED_TRACE(height);
    const Size key = {2 * height, height};
    const int label = chart::KeyLabelHeight(key);
    EXPECT_GE(label * 10, height * 7) << "most of the height";
    EXPECT_LE(label, height);
    const int name = chart::KeyNameHeight(key);
    EXPECT_LT(name, label);
    EXPECT_GE(name * 3, height) << "still readable";
  }
  // A chart pulled narrow: the width limits the face.
  EXPECT_LT(chart::KeyLabelHeight({20, 60}), 20);
}

// Measured from Tibetan Machine Uni (Wine's stand-in for Microsoft
// Himalaya) at 200 pixels: KA 148 above the line to 14 below, vowel sign I
// up to 210, vowel sign U down to 59 below.
const chart::TibetanInk kMeasuredInk = {200, 148, -14, 210, -59};

TEST(LabelFonts, TibetanFacesAreSizedByTheirInkNotTheirLineSpacing) {
  for (int height : {20, 54, 108}) {
    SCOPED_TRACE(height);
    const Size key = {3 * height, height};  // wide enough not to limit
    const int label = chart::TibetanLabelHeight(key, kMeasuredInk);
    // KA's ink at that face: 162 of every 200 pixels.
    EXPECT_NEAR(label * 162 / 200, height * 9 / 10, 1);
    const int mark = chart::TibetanMarkHeight(key, kMeasuredInk);
    EXPECT_LT(mark, label);
    // A letter with vowel sign I (210 above to 14 below) fits the key.
    EXPECT_LE(mark * 224 / 200, height);
    EXPECT_GE(mark * 224 / 200, height * 8 / 10);
  }
  // A face whose marks stay within the letter's reach: one face for both.
  const chart::TibetanInk compact = {100, 60, -10, 58, -8};
  EXPECT_EQ(chart::TibetanMarkHeight({100, 50}, compact),
            chart::TibetanLabelHeight({100, 50}, compact));
  // No measurement (no Tibetan face): the plain share of the key.
  const chart::TibetanInk none = {0, 0, 0, 0, 0};
  EXPECT_EQ(chart::TibetanLabelHeight({80, 40}, none), chart::KeyLabelHeight({80, 40}));
  EXPECT_EQ(chart::TibetanMarkHeight({80, 40}, none), chart::KeyLabelHeight({80, 40}));
  // A narrow key: the width limits both.
  EXPECT_EQ(chart::TibetanLabelHeight({40, 100}, kMeasuredInk), 30);
}

// Tibetan Machine Uni's Latin letters at 200 pixels: H 138 above the line,
// g and p down to 60 below.
const chart::LatinInk kMeasuredLatin = {200, 138, -60};

TEST(LabelFonts, LatinLabelsAreAsTallAsTheTibetanLettersAndKeepTheirDescenders) {
  for (int height : {20, 54, 108}) {
    SCOPED_TRACE(height);
    const Size key = {3 * height, height};
    const int tibetan = chart::TibetanLabelHeight(key, kMeasuredInk);
    const int latin = chart::LatinLabelHeight(key, kMeasuredInk, kMeasuredLatin);
    const int cap = latin * 138 / 200;
    const int depth = latin * 60 / 200;
    // No taller than KA above the line, and a capital centred on the key
    // leaves room for a descender.
    EXPECT_LE(cap, tibetan * 148 / 200 + 1);
    EXPECT_LE(cap + 2 * depth, height);
    EXPECT_GE(cap * 10, height * 4) << "still most of the key";
    const int baseline = chart::LatinBaseline(0, height, cap);
    EXPECT_NEAR(baseline - cap, height - baseline, 1) << "the capital centred";
    EXPECT_LE(baseline + depth, height);
  }
  // Without a measured face: the names' height.
  EXPECT_EQ(chart::LatinLabelHeight({80, 40}, kMeasuredInk, {0, 0, 0}),
            chart::KeyNameHeight({80, 40}));
}

TEST(CentredBaseline, PutsTheMiddleOfTheInkOnTheMiddleOfTheButton) {
  // Ink from 30 above to 10 below the line, in a button 100 to 160: 40 of
  // ink, 10 free above and below, so the ink's top at 110 and the line at 140.
  EXPECT_EQ(chart::CentredBaseline(100, 160, 30, -10), 140);
  // Ink all above the line (a Latin capital) sits lower on its line.
  EXPECT_EQ(chart::CentredBaseline(0, 40, 20, 0), 30);
  // Marks all below the line: the line goes up, even above the button.
  EXPECT_EQ(chart::CentredBaseline(0, 20, -4, -24), -4);
}

TEST(Dips, RoundTripAtTheCommonScales) {
  for (int dpi : {96, 120, 144, 168, 192}) {
    EXPECT_EQ(chart::ToDips(chart::FromDips(983, dpi), dpi), 983) << dpi;
  }
  EXPECT_EQ(chart::FromDips(983, 192), 1966);
  EXPECT_EQ(chart::ToDips(1473, 144), 982);
}

}  // namespace
