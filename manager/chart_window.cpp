// The keyboard chart's geometry in the keyboard window: its buttons placed in
// the dialog resource's proportions at any size, the window fitted to its
// monitor, the owner-drawn labels with faces sized from the keys.
#include "manager/chart_window.h"

#include "manager/chart_input.h"
#include "manager/chart_layout.h"
#include "manager/key_light.h"
#include "manager/keyboard_text.h"
#include "manager/object_count.h"
#include "manager/resource.h"
#include "manager/settings.h"

namespace {

// Every button of the chart with its rectangle in the dialog resource's
// units, taken from the dialog as built; the buttons are placed from these
// at every size.
struct ChartButton {
  HWND button;
  chart::Rect design;
  bool named;  // "BS", "Shift", "Space" and the like, not a key's label
};
constexpr int kChartButtons = 56;  // the dialog resource's
ChartButton ChartButtons[kChartButtons];
int ChartButtonCount = 0;

// The label fonts for the present key size, made from the dialog's face;
// replaced (and the old ones deleted) when the size changes.
HFONT KeyLabelFont = nullptr;
HFONT KeyMarkFont = nullptr;  // for labels too tall for KeyLabelFont
HFONT KeyNameFont = nullptr;
HFONT KeyLatinFont = nullptr;  // for labels of Latin letters, digits and signs
int KeyLabelFontHeight = 0;
int KeyMarkFontHeight = 0;
int KeyNameFontHeight = 0;
int KeyLatinFontHeight = 0;

// The dialog face's Tibetan and Latin ink, measured once at set-up.
chart::TibetanInk Ink = {0, 0, 0, 0, 0};
chart::LatinInk Latin = {0, 0, 0};

// The client size that the dialog units give the chart, as built: its
// shape is the keyboard's, which every size keeps.
chart::Size NaturalClient = {0, 0};

// Set once the set-up has placed the window: sizes before that are the
// dialog manager's own.
bool ChartReady = false;
// The client size that the program itself last gave the chart.
chart::Size PlacedClient = {0, 0};

bool IsNamedButton(int id) {
  switch (id) {
    case IDC_BACKSPACE:
    case IDC_TAB:
    case IDC_ENTER:
    case IDC_SHIFT_LEFT:
    case IDC_SHIFT_RIGHT:
    case IDC_SPACE:
    case IDC_CAPS:
    case IDC_NORMAL_LEFT:
    case IDC_NORMAL_RIGHT:
      return true;
    default:
      return false;
  }
}

// Windows 10 and later give each monitor its DPI; older systems one for all.
UINT WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto get_dpi = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get_dpi != nullptr) {
    if (const UINT dpi = get_dpi(window); dpi != 0) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// The chart lays itself out at every DPI: the dialog manager's own scaling
// of a per-monitor dialog on a DPI change would undo that (Windows 10 1703
// and later; elsewhere there is none to stop).
void KeepDialogManagerFromRescaling(HWND window) {
  using SetBehaviorFunction = BOOL(WINAPI*)(HWND, int, int);
  const auto set_behavior = reinterpret_cast<SetBehaviorFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetDialogDpiChangeBehavior")));
  constexpr int kDisableAll = 1;  // DDC_DISABLE_ALL, for both the mask and the value
  if (set_behavior != nullptr) set_behavior(window, kDisableAll, kDisableAll);
}

chart::Size ClientSize(HWND window) {
  RECT client = {};
  GetClientRect(window, &client);
  return {client.right - client.left, client.bottom - client.top};
}

// What the frame, caption and menu bar add to the client area.
chart::Size FrameSize(HWND window) {
  RECT outer = {};
  GetWindowRect(window, &outer);
  const chart::Size client = ClientSize(window);
  return {outer.right - outer.left - client.width, outer.bottom - outer.top - client.height};
}

RECT WorkArea(HWND window) {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    return monitor.rcWork;
  }
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// The buttons' places in the dialog as built, and their extent: the client
// area can be smaller than the buttons reach (the system keeps a window
// that the dialog units make wider than the screen within it), so the
// buttons' own extent, not the client area, is the resource's 290 by 50.
void CaptureChartButtons(HWND window) {
  struct Built {
    HWND button;
    RECT rect;
  };
  Built built[kChartButtons] = {};
  int count = 0;
  chart::Size extent = {0, 0};
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr && count < kChartButtons;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT rect = {};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    built[count++] = {child, rect};
    if (rect.right > extent.width) extent.width = rect.right;
    if (rect.bottom > extent.height) extent.height = rect.bottom;
  }
  ChartButtonCount = 0;
  if (extent.width <= 0 || extent.height <= 0) return;
  NaturalClient = extent;
  // Back from pixels to dialog units: the resource's values are whole units
  // and a unit is wider than a pixel, so rounding recovers them exactly.
  const auto to_units = [](LONG pixels, int design, int span) {
    return static_cast<int>((static_cast<long long>(pixels) * design + span / 2) / span);
  };
  for (int i = 0; i < count; ++i) {
    const RECT& rect = built[i].rect;
    ChartButtons[ChartButtonCount++] = {
        built[i].button,
        {to_units(rect.left, chart::kDesignWidth, extent.width),
         to_units(rect.top, chart::kDesignHeight, extent.height),
         to_units(rect.right, chart::kDesignWidth, extent.width),
         to_units(rect.bottom, chart::kDesignHeight, extent.height)},
        IsNamedButton(GetDlgCtrlID(built[i].button))};
  }
}

HFONT MakeLabelFont(HWND window, int height) {
  LOGFONTW face = {};
  HFONT dialog_font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  if (dialog_font == nullptr || GetObjectW(dialog_font, sizeof(face), &face) == 0) {
    lstrcpynW(face.lfFaceName, L"Microsoft Himalaya", LF_FACESIZE);
    face.lfCharSet = DEFAULT_CHARSET;
  }
  face.lfHeight = -height;
  face.lfWidth = 0;
  face.lfQuality = CLEARTYPE_QUALITY;
  HFONT font = CreateFontIndirectW(&face);
  if (font != nullptr) varnel::CountCreated(varnel::GuiObject::Font);
  return font;
}

void DeleteLabelFont(HFONT* font) {
  if (*font == nullptr) return;
  DeleteObject(*font);
  varnel::CountDestroyed(varnel::GuiObject::Font);
  *font = nullptr;
}

// How far the glyph of one unit reaches above (top) and below (bottom) the
// baseline in the font selected into dc; false when the font has no glyph
// for it or it has no ink (a space).
bool GlyphInk(HDC dc, wchar_t unit, int* top, int* bottom) {
  WORD glyph = 0;
  constexpr WORD kMissingGlyph = 0xFFFF;  // what GGI_MARK_NONEXISTING_GLYPHS gives
  if (GetGlyphIndicesW(dc, &unit, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) != 1 ||
      glyph == kMissingGlyph) {
    return false;
  }
  static const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS metrics = {};
  if (GetGlyphOutlineW(dc, unit, GGO_METRICS, &metrics, 0, nullptr, &kIdentity) == GDI_ERROR) {
    return false;
  }
  if (metrics.gmBlackBoxY <= 1 && metrics.gmBlackBoxX <= 1) return false;
  *top = metrics.gmptGlyphOrigin.y;
  *bottom = metrics.gmptGlyphOrigin.y - static_cast<int>(metrics.gmBlackBoxY);
  return true;
}

// The ink of a text's units together (the marks of a stack are drawn where
// the face puts them, above or below the line).
bool TextInk(HDC dc, const wchar_t* text, int* top, int* bottom) {
  bool any = false;
  for (; *text != 0; ++text) {
    int unit_top = 0;
    int unit_bottom = 0;
    if (!GlyphInk(dc, *text, &unit_top, &unit_bottom)) continue;
    if (!any || unit_top > *top) *top = unit_top;
    if (!any || unit_bottom < *bottom) *bottom = unit_bottom;
    any = true;
  }
  return any;
}

// Measures the dialog face's Tibetan and Latin letters at a large size, so
// that the label faces can be sized for the key whatever the font's line
// spacing.
void MeasureInk(HWND window) {
  constexpr int kReferenceHeight = 200;
  Ink = {0, 0, 0, 0, 0};
  Latin = {0, 0, 0};
  HFONT probe = MakeLabelFont(window, kReferenceHeight);
  if (probe == nullptr) return;
  HDC dc = GetDC(window);
  HGDIOBJ previous = SelectObject(dc, probe);
  int top = 0;
  int bottom = 0;
  int ignored = 0;
  // KA; vowel signs I, E, O above; subjoined YA, RA and vowel sign U below.
  constexpr wchar_t kLetterKa = 0x0F40;
  if (GlyphInk(dc, kLetterKa, &Ink.letter_top, &Ink.letter_bottom) &&
      TextInk(dc, L"\u0F72\u0F7A\u0F7C", &top, &ignored) &&
      TextInk(dc, L"\u0FB1\u0FB2\u0F74", &ignored, &bottom)) {
    Ink.reference_height = kReferenceHeight;
    Ink.above_top = top;
    Ink.below_bottom = bottom;
  }
  if (GlyphInk(dc, L'H', &Latin.cap_top, &ignored) && TextInk(dc, L"gjpqy", &ignored, &bottom)) {
    Latin.reference_height = kReferenceHeight;
    Latin.descender_bottom = bottom;
  }
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  DeleteLabelFont(&probe);
}

// New fonts for the key size when it changed; the buttons take them before
// the old ones go.
void UpdateLabelFonts(HWND window, chart::Size key) {
  const int label_height = chart::TibetanLabelHeight(key, Ink);
  const int mark_height = chart::TibetanMarkHeight(key, Ink);
  const int name_height = chart::KeyNameHeight(key);
  const int latin_height = chart::LatinLabelHeight(key, Ink, Latin);
  if (label_height == KeyLabelFontHeight && mark_height == KeyMarkFontHeight &&
      name_height == KeyNameFontHeight && latin_height == KeyLatinFontHeight &&
      KeyLabelFont != nullptr) {
    return;
  }
  HFONT label_font = MakeLabelFont(window, label_height);
  HFONT mark_font = MakeLabelFont(window, mark_height);
  HFONT name_font = MakeLabelFont(window, name_height);
  HFONT latin_font = MakeLabelFont(window, latin_height);
  if (label_font == nullptr || mark_font == nullptr || name_font == nullptr ||
      latin_font == nullptr) {
    DeleteLabelFont(&label_font);
    DeleteLabelFont(&mark_font);
    DeleteLabelFont(&name_font);
    DeleteLabelFont(&latin_font);
    return;  // the buttons keep the fonts they have
  }
  for (int i = 0; i < ChartButtonCount; ++i) {
    SendMessageW(ChartButtons[i].button, WM_SETFONT,
                 reinterpret_cast<WPARAM>(ChartButtons[i].named ? name_font : label_font), TRUE);
  }
  DeleteLabelFont(&KeyLabelFont);
  DeleteLabelFont(&KeyMarkFont);
  DeleteLabelFont(&KeyNameFont);
  DeleteLabelFont(&KeyLatinFont);
  KeyLabelFont = label_font;
  KeyMarkFont = mark_font;
  KeyNameFont = name_font;
  KeyLatinFont = latin_font;
  KeyLabelFontHeight = label_height;
  KeyMarkFontHeight = mark_height;
  KeyNameFontHeight = name_height;
  KeyLatinFontHeight = latin_height;
}

// Places every button for the present client size, with fonts to match.
void LayOutChart(HWND window) {
  const chart::Size client = ClientSize(window);
  if (ChartButtonCount == 0 || client.width <= 0 || client.height <= 0) return;
  const chart::Rect key =
      chart::PlaceButton({0, 0, chart::kDesignKeyWidth, chart::kDesignKeyHeight}, client);
  UpdateLabelFonts(window, {key.right - key.left, key.bottom - key.top});
  HDWP moves = BeginDeferWindowPos(ChartButtonCount);
  for (int i = 0; i < ChartButtonCount; ++i) {
    const chart::Rect place = chart::PlaceButton(ChartButtons[i].design, client);
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    if (moves != nullptr) {
      moves = DeferWindowPos(moves, ChartButtons[i].button, nullptr, place.left, place.top, width,
                             height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      MoveWindow(ChartButtons[i].button, place.left, place.top, width, height, FALSE);
    }
  }
  if (moves != nullptr) EndDeferWindowPos(moves);
  InvalidateRect(window, nullptr, TRUE);
}

chart::Size MinimumWindowSize(HWND window) {
  const RECT work = WorkArea(window);
  return chart::MinimumWindow({work.right - work.left, work.bottom - work.top}, FrameSize(window),
                              NaturalClient, static_cast<int>(WindowDpi(window)));
}

// The stored width (or the resource's size, as built) at this DPI, in the
// keyboard's shape, no larger than the work area of the window's monitor,
// centred on it.
void SizeChartToMonitor(HWND window) {
  const int dpi = static_cast<int>(WindowDpi(window));
  chart::Size client = NaturalClient;
  if (Settings.chart_width > 0 && Settings.chart_height > 0 && NaturalClient.width > 0) {
    const int width = chart::FromDips(Settings.chart_width, dpi);
    client = {width, width * NaturalClient.height / NaturalClient.width};
  }
  const chart::Size frame = FrameSize(window);
  const RECT work = WorkArea(window);
  const chart::Size fitted =
      chart::FitInto({client.width + frame.width, client.height + frame.height},
                     {work.right - work.left, work.bottom - work.top}, MinimumWindowSize(window));
  SetWindowPos(window, nullptr, work.left + (work.right - work.left - fitted.width) / 2,
               work.top + (work.bottom - work.top - fitted.height) / 2, fitted.width, fitted.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  PlacedClient = ClientSize(window);
}

}  // namespace

void SetUpChart(HWND window) {
  KeepDialogManagerFromRescaling(window);
  CaptureChartButtons(window);
  MeasureInk(window);
  SizeChartToMonitor(window);
  LayOutChart(window);
  ChartReady = true;
}

void OnChartSize(HWND window) {
  if (ChartReady) LayOutChart(window);
}

// Draws a chart button (they are owner-drawn, so that a label is centred by
// its ink: Tibetan faces have far more room above and below the line than
// their letters use): flat, sunken while pressed.
void DrawChartButton(const DRAWITEMSTRUCT& item) {
  RECT rect = item.rcItem;
  const int id = static_cast<int>(item.CtlID);
  const bool pressed = (item.itemState & ODS_SELECTED) != 0 || ChartButtonLatched(id);
  const bool lit = KeyLit(id);
  FillRect(item.hDC, &rect,
           GetSysColorBrush(lit       ? COLOR_HIGHLIGHT
                            : pressed ? COLOR_3DLIGHT
                                      : COLOR_BTNFACE));
  FrameRect(item.hDC, &rect, GetSysColorBrush(COLOR_BTNSHADOW));
  wchar_t text[kLabelUnits] = {};
  if (GetWindowTextW(item.hwndItem, text, static_cast<int>(kLabelUnits)) <= 0) return;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
  // Latin letters, digits and signs (English labels, JOLA's digits and
  // brackets, the names) have a face sized to the Tibetan letters.
  constexpr wchar_t kTibetanBlock = 0x0F00;
  const bool latin = text[0] < kTibetanBlock;
  if (latin && font == KeyLabelFont && KeyLatinFont != nullptr) font = KeyLatinFont;
  HGDIOBJ previous = font != nullptr ? SelectObject(item.hDC, font) : nullptr;
  int top = 0;
  int bottom = 0;
  bool inked = TextInk(item.hDC, text, &top, &bottom);
  // A vowel sign on its base reaches far above or below the letters.
  if (inked && !latin && font == KeyLabelFont && KeyMarkFont != nullptr &&
      (top - bottom) * 10 > (rect.bottom - rect.top) * 9) {
    SelectObject(item.hDC, KeyMarkFont);
    inked = TextInk(item.hDC, text, &top, &bottom);
  }
  int baseline = chart::CentredBaseline(rect.top, rect.bottom, top, bottom);
  // Latin labels stand on one line whatever their own ink (a comma, a g).
  int cap_top = 0;
  int ignored = 0;
  if (inked && latin && GlyphInk(item.hDC, L'H', &cap_top, &ignored)) {
    baseline = chart::LatinBaseline(rect.top, rect.bottom, cap_top);
  }
  if (inked) {
    TEXTMETRICW metrics = {};
    GetTextMetricsW(item.hDC, &metrics);
    if (pressed) ++baseline;
    RECT line = {rect.left + (pressed ? 1 : 0), baseline - metrics.tmAscent,
                 rect.right + (pressed ? 1 : 0), baseline + metrics.tmDescent};
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(lit                                    ? COLOR_HIGHLIGHTTEXT
                                       : (item.itemState & ODS_DISABLED) != 0 ? COLOR_GRAYTEXT
                                                                              : COLOR_BTNTEXT));
    DrawTextW(item.hDC, text, -1, &line, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (previous != nullptr) SelectObject(item.hDC, previous);
}

// The window's end: its buttons are gone, and so are the fonts they used.
void ForgetChart() {
  ChartReady = false;
  ChartButtonCount = 0;
  DeleteLabelFont(&KeyLabelFont);
  DeleteLabelFont(&KeyMarkFont);
  DeleteLabelFont(&KeyNameFont);
  DeleteLabelFont(&KeyLatinFont);
  KeyLabelFontHeight = 0;
  KeyMarkFontHeight = 0;
  KeyNameFontHeight = 0;
  KeyLatinFontHeight = 0;
}

// After a move or a resize by the user: a size of the user's choosing is
// kept with the settings, one that the program chose (from the resource or
// to fit the monitor) is not, so that it is chosen afresh at the next start.
void RememberChartSize(HWND window) {
  if (IsIconic(window)) return;
  const chart::Size client = ClientSize(window);
  if (client.width <= 0 || client.height <= 0) return;
  if (client.width == PlacedClient.width && client.height == PlacedClient.height) return;
  const int dpi = static_cast<int>(WindowDpi(window));
  Settings.chart_width = chart::ToDips(client.width, dpi);
  Settings.chart_height = chart::ToDips(client.height, dpi);
  PlacedClient = client;
}

void LimitChartTracking(HWND window, MINMAXINFO* limits) {
  if (!ChartReady) return;
  const chart::Size minimum = MinimumWindowSize(window);
  const RECT work = WorkArea(window);
  limits->ptMinTrackSize = {minimum.width, minimum.height};
  limits->ptMaxTrackSize = {work.right - work.left, work.bottom - work.top};
}

chart::Rect ChartDragRect(HWND window, const chart::Rect& start, chart::DragEdges edges, int dx,
                          int dy) {
  const RECT work = WorkArea(window);
  return chart::DragRect(start, edges, dx, dy, FrameSize(window), NaturalClient,
                         MinimumWindowSize(window),
                         {work.right - work.left, work.bottom - work.top});
}

void KeepChartShape(HWND window, WPARAM edge, RECT* proposed) {
  if (!ChartReady) return;
  RECT now = {};
  GetWindowRect(window, &now);
  const chart::DragEdges edges = {
      edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT,
      edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT,
      edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT,
      edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT};
  const int dx = edges.left ? proposed->left - now.left : proposed->right - now.right;
  const int dy = edges.top ? proposed->top - now.top : proposed->bottom - now.bottom;
  const chart::Rect shaped =
      ChartDragRect(window, {now.left, now.top, now.right, now.bottom}, edges, dx, dy);
  *proposed = {shaped.left, shaped.top, shaped.right, shaped.bottom};
}

// Moved to a monitor of another DPI: the system's suggested rectangle keeps
// the chart's physical size; the layout follows in WM_SIZE.
void OnChartDpiChanged(HWND window, const RECT* suggested) {
  SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
               suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  PlacedClient = ClientSize(window);
  LayOutChart(window);
}
