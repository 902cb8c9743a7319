#include "manager/convert_window.h"

#include <string>

#include "engine/keyboard_types.h"
#include "manager/app.h"
#include "manager/clipboard.h"
#include "manager/convert_text.h"
#include "manager/object_count.h"
#include "manager/resource.h"
#include "manager/settings.h"

namespace {

HWND Window = nullptr;
// The face of the side that holds Tibetan; made when the window opens,
// released when it ends.
HFONT TibetanFont = nullptr;
// The direction chosen last, kept while the program runs.
int ChosenDirection = 0;

// The directions of the list, in its order: the two conversions, then the
// keys of each keyboard type.
struct Direction {
  Conversion conversion;
  const varnex::KeyboardTypeRow* keys_of;
};
constexpr int kDirectionCount = 2 + static_cast<int>(varnex::kKeyboardTypeCount);

Direction DirectionAt(int index) {
  if (index == 1) return {Conversion::kTibetanToEwts, nullptr};
  if (index >= 2 && index < kDirectionCount) {
    return {Conversion::kTibetanToKeys, &varnex::kKeyboardTypes[index - 2]};
  }
  return {Conversion::kEwtsToTibetan, nullptr};
}

std::wstring Wide(const std::u16string& text) {
  return std::wstring(text.begin(), text.end());
}

void FillDirections(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_CONVERT_DIRECTION);
  SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"EWTS \u2192 Tibetan"));
  SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Tibetan \u2192 EWTS"));
  for (const varnex::KeyboardTypeRow& type : varnex::kKeyboardTypes) {
    const std::wstring item = L"Tibetan \u2192 the keys of " + Wide(type.title);
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(ChosenDirection), 0);
}

// A face like the chart's for Tibetan text, of a size to read.
HFONT MakeTibetanFont(HWND dialog) {
  LOGFONTW face = {};
  lstrcpynW(face.lfFaceName, L"Microsoft Himalaya", LF_FACESIZE);
  face.lfCharSet = DEFAULT_CHARSET;
  face.lfQuality = CLEARTYPE_QUALITY;
  HDC dc = GetDC(dialog);
  constexpr int kPoints = 14;
  face.lfHeight = -MulDiv(kPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(dialog, dc);
  HFONT font = CreateFontIndirectW(&face);
  if (font != nullptr) varnel::CountCreated(varnel::GuiObject::Font);
  return font;
}

// Each text box in the face of what it holds: Tibetan in the Tibetan face,
// EWTS and keys in the dialog's.
void SetFaces(HWND dialog, const Direction& direction) {
  HFONT latin = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  const bool tibetan_source = direction.conversion != Conversion::kEwtsToTibetan;
  HFONT source = tibetan_source && TibetanFont != nullptr ? TibetanFont : latin;
  HFONT result = !tibetan_source && TibetanFont != nullptr ? TibetanFont : latin;
  SendDlgItemMessageW(dialog, IDC_CONVERT_SOURCE, WM_SETFONT, reinterpret_cast<WPARAM>(source),
                      TRUE);
  SendDlgItemMessageW(dialog, IDC_CONVERT_RESULT, WM_SETFONT, reinterpret_cast<WPARAM>(result),
                      TRUE);
}

std::u16string ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  const int length = GetWindowTextLengthW(item);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(item, text.data(), length + 1);
  return std::u16string(text.begin(), text.begin() + (got > 0 ? got : 0));
}

void ShowProblems(HWND dialog, const ConvertedText& result, const Direction& direction) {
  std::wstring status;
  if (result.problems > 0) {
    status = std::to_wstring(result.problems) +
             (result.problems == 1 ? L" character" : L" characters") +
             (direction.keys_of != nullptr ? L" no key types, the first"
                                           : L" could not be converted, the first") +
             L" at line " + std::to_wstring(result.first_line) + L", column " +
             std::to_wstring(result.first_column) + L".";
  }
  SetDlgItemTextW(dialog, IDC_CONVERT_STATUS, status.c_str());
}

void UpdateResult(HWND dialog) {
  const Direction direction = DirectionAt(ChosenDirection);
  const int32_t kbd_type = direction.keys_of != nullptr ? direction.keys_of->stored : 0;
  const ConvertedText result =
      ConvertText(direction.conversion, ItemText(dialog, IDC_CONVERT_SOURCE), kbd_type,
                  Settings.tibetan_digits != 0);
  SetDlgItemTextW(dialog, IDC_CONVERT_RESULT, Wide(result.text).c_str());
  ShowProblems(dialog, result, direction);
}

void ChooseDirection(HWND dialog) {
  const LRESULT chosen = SendDlgItemMessageW(dialog, IDC_CONVERT_DIRECTION, CB_GETCURSEL, 0, 0);
  if (chosen < 0 || chosen >= kDirectionCount) return;
  ChosenDirection = static_cast<int>(chosen);
  SetFaces(dialog, DirectionAt(ChosenDirection));
  UpdateResult(dialog);
}

void SetUp(HWND dialog) {
  Window = dialog;
  TibetanFont = MakeTibetanFont(dialog);
  FillDirections(dialog);
  SetFaces(dialog, DirectionAt(ChosenDirection));
  SendMessageW(dialog, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(LoadIconW(Instance, MAKEINTRESOURCEW(IDI_VARNEL))));
}

void TearDown() {
  Window = nullptr;
  if (TibetanFont != nullptr && DeleteObject(TibetanFont)) {
    varnel::CountDestroyed(varnel::GuiObject::Font);
  }
  TibetanFont = nullptr;
}

INT_PTR CALLBACK ConvertProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetUp(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_CONVERT_SOURCE:
          if (HIWORD(wparam) == EN_CHANGE) UpdateResult(dialog);
          return TRUE;
        case IDC_CONVERT_DIRECTION:
          if (HIWORD(wparam) == CBN_SELCHANGE) ChooseDirection(dialog);
          return TRUE;
        case IDC_CONVERT_COPY:
          WriteClipboardText(dialog, ItemText(dialog, IDC_CONVERT_RESULT));
          return TRUE;
        case IDCANCEL:
          DestroyWindow(dialog);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_CLOSE:
      DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      // The text boxes let go of the face before it is released.
      SendDlgItemMessageW(dialog, IDC_CONVERT_SOURCE, WM_SETFONT, 0, FALSE);
      SendDlgItemMessageW(dialog, IDC_CONVERT_RESULT, WM_SETFONT, 0, FALSE);
      return FALSE;
    case WM_NCDESTROY:
      TearDown();
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void OpenConvertWindow() {
  if (Window != nullptr) {
    ShowWindow(Window, SW_RESTORE);
    SetForegroundWindow(Window);
    return;
  }
  // Not owned by the chart: closed, it leaves the activation to the window
  // behind it, not to the chart (which never keeps it).
  HWND dialog =
      CreateDialogParamW(Instance, MAKEINTRESOURCEW(IDD_CONVERT), nullptr, ConvertProc, 0);
  if (dialog == nullptr) return;
  ShowWindow(dialog, SW_SHOW);
  SetForegroundWindow(dialog);
}

HWND ConvertWindow() {
  return Window;
}

bool ConvertWindowMessage(MSG* message) {
  return Window != nullptr && IsDialogMessageW(Window, message);
}
