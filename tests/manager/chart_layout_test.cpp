// The chart's geometry: buttons in the resource's proportions at any size,
// the window fitted to a monitor's work area, the label font heights.
#include "manager/chart_layout.h"

#include <gtest/gtest.h>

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

TEST(MinimumClient, KeepsKeysReadableAndFollowsTheDpi) {
  const Size at_96 = chart::MinimumClient(96);
  EXPECT_EQ(at_96.height, 5 * chart::kMinimumKeyPixels);
  EXPECT_EQ(at_96.width, 29 * chart::kMinimumKeyPixels);
  const Size at_192 = chart::MinimumClient(192);
  EXPECT_EQ(at_192.width, 2 * at_96.width);
  EXPECT_EQ(at_192.height, 2 * at_96.height);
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
