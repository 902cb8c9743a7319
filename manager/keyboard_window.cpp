#include "manager/keyboard_window.h"

#include <shellapi.h>

#include <initializer_list>

#include "engine/keyboard_types.h"
#include "engine/keytable.h"
#include "hooklib/varnex.h"
#include "manager/app.h"
#include "manager/chart_drag.h"
#include "manager/chart_input.h"
#include "manager/chart_window.h"
#include "manager/clipboard.h"
#include "manager/clipboard_hotkeys.h"
#include "manager/convert_window.h"
#include "manager/helper_link.h"
#include "manager/key_light.h"
#include "manager/keyboard_text.h"
#include "manager/object_count.h"
#include "manager/resource.h"
#include "manager/settings.h"
#include "manager/tray.h"

using namespace varnex;

static_assert(RowOf(KeyboardType::Jola).menu_command == IDM_LAYOUT_JOLA &&
                  RowOf(KeyboardType::Acip).menu_command == IDM_LAYOUT_ACIP &&
                  RowOf(KeyboardType::Ewts).menu_command == IDM_LAYOUT_EWTS &&
                  RowOf(KeyboardType::Tcrc).menu_command == IDM_LAYOUT_TCRC,
              "the Setup menu's layout items are the table's");
static_assert(kLockKeys[0].menu_command == IDM_KEY_SCROLL_LOCK &&
                  kLockKeys[1].menu_command == IDM_KEY_NUM_LOCK &&
                  kLockKeys[2].menu_command == IDM_KEY_CAPS_LOCK &&
                  kLockKeys[0].virtual_key == VK_SCROLL && kLockKeys[1].virtual_key == VK_NUMLOCK &&
                  kLockKeys[2].virtual_key == VK_CAPITAL,
              "the Setup menu's activation keys are the table's");

namespace {

// Answered with the counts that long-running tests watch.
UINT DiagnosticsMessage = 0;

// Broadcast by the shell when the taskbar is created anew (Explorer
// restarted), having forgotten every notification icon.
UINT TaskbarCreatedMessage = 0;

// Loaded at set-up and kept for the window's life.
HICON LargeIcon = nullptr;
HICON TibetanTrayIcon = nullptr;
HICON EnglishTrayIcon = nullptr;

// Shift clicked on the chart: the next key clicked is shifted, and the
// labels show the shifted layer meanwhile.
bool ShiftIsLatched = false;

// The title and the labels in the view of the Shift latch.
void ShowLatchedView(HWND window) {
  const int32_t view = ShiftIsLatched ? kShiftView : kNormalView;
  UpdateTitle(window, view);
  UpdateKeyLabels(window, view);
}

static_assert(sizeof(wchar_t) == sizeof(uint16_t));
const wchar_t* AsWide(const uint16_t* text) {
  return reinterpret_cast<const wchar_t*>(text);
}

HICON TrayIconForMode() {
  return ByPass() == 0 ? TibetanTrayIcon : EnglishTrayIcon;
}

// The tip for the mode, layout and activation key of this moment.
struct TrayTip {
  uint16_t text[kTipUnits];
  TrayTip() { BuildTip(ByPass(), Settings.kbd_type, Settings.activation_key, text); }
  const wchar_t* get() const { return AsWide(text); }
};

void UpdateTrayIconForMode(HWND window, DWORD action) {
  UpdateTrayIcon(window, action, TrayIconForMode(), TrayTip().get());
}

void ShowKeyboard(HWND window) {
  ShowChartInFront(window);
}

// The close box (and the system menu's Close, Alt+F4) put the chart away
// as minimising does; typing goes on. The first time, the icon says so.
void HideToTray(HWND window) {
  ShowWindow(window, SW_HIDE);
  if (Settings.hide_notice_shown != 0) return;
  Settings.hide_notice_shown = 1;
  ShowTrayBalloon(window, L"The Tibetan keyboard is still running",
                  L"Typing goes on in every program. Click this icon to show the keyboard "
                  L"again; right-click it and choose Close to quit.");
}

// The lock key of an activation-key selector, or 0 for none.
WORD LockKeyOf(int32_t activation_key) {
  const LockKeyRow* row = StoredLockKey(activation_key);
  return row != nullptr ? static_cast<WORD>(row->virtual_key) : 0;
}

// Presses and releases a lock key, as the user would.
void PressLockKey(WORD key) {
  INPUT press[2] = {};
  for (int i = 0; i < 2; ++i) {
    press[i].type = INPUT_KEYBOARD;
    press[i].ki.wVk = key;
    press[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    press[i].ki.dwFlags =
        (key == VK_NUMLOCK ? KEYEVENTF_EXTENDEDKEY : 0) | (i == 1 ? KEYEVENTF_KEYUP : 0);
  }
  SendInput(2, press, sizeof(INPUT));
}

// Switches Tibetan input as the activation key does, by pressing it: the
// key's light, every program, the title and the icon stay in step.
void ToggleTibetanInput() {
  if (const WORD key = LockKeyOf(Settings.activation_key)) PressLockKey(key);
}

void SetCaption(void* window, int button_id, const uint16_t* caption) {
  SetDlgItemTextW(static_cast<HWND>(window), button_id, AsWide(caption));
}

void Check(HMENU menu, UINT command, bool checked) {
  CheckMenuItem(menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// show: also shows the window; otherwise a hidden one stays hidden. Never
// activates it.
void PlaceWindow(HWND window, bool topmost, bool show = true) {
  SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : 0));
  Check(GetMenu(window), IDM_ALWAYS_ON_TOP, topmost);
}

// A manager run as administrator must still hear it from the shell, which
// runs with lower rights.
void ListenForTaskbarCreated(HWND window) {
  TaskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");
  if (TaskbarCreatedMessage != 0) {
    ChangeWindowMessageFilterEx(window, TaskbarCreatedMessage, MSGFLT_ALLOW, nullptr);
  }
}

// start_hidden: started with /tray, the chart stays hidden until asked for.
void SetUp(HWND window, bool start_hidden) {
  DiagnosticsMessage = RegisterWindowMessageW(varnel::kDiagnosticsMessageName);
  // Icons loaded with LoadIconW are shared by the system: kept, never
  // destroyed, and so not counted among the objects the manager makes.
  LargeIcon = LoadIconW(Instance, MAKEINTRESOURCEW(IDI_VARNEL));
  TibetanTrayIcon = LoadIconW(Instance, MAKEINTRESOURCEW(IDI_TRAY_TIBETAN));
  EnglishTrayIcon = LoadIconW(Instance, MAKEINTRESOURCEW(IDI_TRAY_ENGLISH));
  ShiftIsLatched = false;
  HMENU menu = GetMenu(window);
  ApplyActivationKey(menu);
  ApplyKbdType(menu);
  ApplyTibetanDigits(menu);
  UpdateTitle(window, kNormalView);
  UpdateTrayIconForMode(window, NIM_ADD);
  ListenForTaskbarCreated(window);
  SetUpChart(window);
  SetUpChartClicks(window);
  RegisterClipboardHotkeys(window);
  PlaceWindow(window, Settings.always_top != 0, !start_hidden);
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LargeIcon));
}

void ToggleAlwaysOnTop(HWND window) {
  PlaceWindow(window, Settings.always_top == 0);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  Settings.always_top = Settings.always_top == 0 ? 1 : 0;
}

void ShutDown(HWND window) {
  if (HWND convert = ConvertWindow()) DestroyWindow(convert);
  UnregisterClipboardHotkeys(window);
  ReleaseMsgHook();
  StopHelper32();
  DestroyWindow(window);
  SaveSettings();
  UpdateTrayIcon(window, NIM_DELETE, nullptr, nullptr);
  PostQuitMessage(0);
}

// A manager started at sign-in is seldom closed, so the settings are
// stored also when the session is asked to end. The end may yet be
// cancelled: the key stays open for the next store or the close.
void OnQueryEndSession() {
  StoreSettings();
}

// The session ends: the same shut-down as on close. When the end was
// cancelled, nothing happens.
void OnEndSession(HWND window, bool ending) {
  if (ending) ShutDown(window);
}

void ChooseKbdType(HWND window, int32_t kbd_type) {
  Settings.kbd_type = kbd_type;
  ApplyKbdType(GetMenu(window));
  ShowLatchedView(window);
}

void ToggleTibetanDigits(HWND window) {
  Settings.tibetan_digits = Settings.tibetan_digits == 0 ? 1 : 0;
  ApplyTibetanDigits(GetMenu(window));
  ShowLatchedView(window);
}

// The old key's light was on for Tibetan input: once it is no longer the
// activation key it is switched off, or Caps Lock would stay locked and
// English come out in capitals.
void ChooseActivationKey(HWND window, int32_t activation_key) {
  const WORD old_key = LockKeyOf(Settings.activation_key);
  const bool light_was_for_tibetan = ByPass() == 0;
  Settings.activation_key = activation_key;
  // The broadcast this causes brings the title, labels and icon up to date.
  ApplyActivationKey(GetMenu(window));
  if (light_was_for_tibetan && old_key != 0 && old_key != LockKeyOf(activation_key)) {
    PressLockKey(old_key);
  }
}

void OnCommand(HWND window, WORD command) {
  if (const KeyboardTypeRow* type = KeyboardTypeOfMenuCommand(command)) {
    ChooseKbdType(window, type->stored);
    return;
  }
  if (const LockKeyRow* key = LockKeyOfMenuCommand(command)) {
    ChooseActivationKey(window, key->stored);
    return;
  }
  switch (command) {
    case IDC_SHIFT_LEFT:
    case IDC_SHIFT_RIGHT:
      LatchShift(window, !ShiftIsLatched);
      break;
    case IDC_NORMAL_LEFT:
    case IDC_NORMAL_RIGHT:
      LatchShift(window, false);
      break;
    case IDM_TIBETAN_DIGITS:
      ToggleTibetanDigits(window);
      break;
    case IDM_ALWAYS_ON_TOP:
      ToggleAlwaysOnTop(window);
      break;
    case IDM_TRAY_TIBETAN_INPUT:
      ToggleTibetanInput();
      break;
    case IDM_TRAY_SHOW_KEYBOARD:
      ShowKeyboard(window);
      break;
    case IDM_EXIT:
    case IDM_TRAY_CLOSE:
      PostMessageW(window, WM_CLOSE, 0, 0);
      break;
    case IDM_ABOUT:
      DialogBoxParamW(Instance, MAKEINTRESOURCEW(IDD_ABOUT), window, AboutProc, 0);
      // Closed, the box leaves its owner active: the program typed into
      // before the menu gets the keyboard back.
      PostMessageW(window, kGiveBackForegroundMessage, 0, 0);
      break;
    case IDM_CONVERT:
      OpenConvertWindow();
      break;
    case IDM_CLIPBOARD_TO_TIBETAN:
      ConvertClipboardOrSaySo(window, Conversion::kEwtsToTibetan);
      break;
    case IDM_CLIPBOARD_TO_EWTS:
      ConvertClipboardOrSaySo(window, Conversion::kTibetanToEwts);
      break;
    case IDM_CLIPBOARD_HOTKEYS:
      ChooseClipboardHotkeys(window);
      PostMessageW(window, kGiveBackForegroundMessage, 0, 0);
      break;
    default:
      break;
  }
}

}  // namespace

bool ShiftLatched() {
  return ShiftIsLatched;
}

void LatchShift(HWND window, bool latched) {
  ShiftIsLatched = latched;
  ShowLatchedView(window);
  for (int shift : {IDC_SHIFT_LEFT, IDC_SHIFT_RIGHT}) {
    InvalidateRect(GetDlgItem(window, shift), nullptr, FALSE);
  }
}

void UpdateTitle(HWND window, int32_t view) {
  uint16_t title[kTitleUnits];
  BuildTitle(ByPass(), Settings.kbd_type, Settings.activation_key, view, title);
  SetWindowTextW(window, AsWide(title));
}

// What the keyboard layout of this thread, read afresh, gives each key, by the
// rule the hook library follows in the programs that one types into.
static void ReadChartLetters(ChartLetters& chart) {
  const HKL layout = GetKeyboardLayout(0);
  ReadChartLettersOf(
      [layout](uint16_t c) -> int32_t { return VkKeyScanExW(static_cast<wchar_t>(c), layout); },
      [layout](uint32_t scan) -> uint32_t {
        return MapVirtualKeyExW(scan, MAPVK_VSC_TO_VK, layout);
      },
      chart);
}

void UpdateKeyLabels(HWND window, int32_t view) {
  const LabelSources sources = {{XConvertToJOLA, XConvertToACIP, XConvertToEWTS, XConvertToTCRC},
                                KeyToAscii};
  ChartLetters letters;
  ReadChartLetters(letters);
  BuildKeyLabels(ByPass(), Settings.kbd_type, view, sources, SetCaption, window,
                 Settings.tibetan_digits, &letters);
}

void ApplyActivationKey(HMENU menu) {
  SetActivationKey(Settings.activation_key);
  ForwardActivationKey(Settings.activation_key);
  // An unknown selector leaves the marks as they are.
  const LockKeyRow* chosen = StoredLockKey(Settings.activation_key);
  if (chosen == nullptr) return;
  for (const LockKeyRow& key : kLockKeys) Check(menu, key.menu_command, &key == chosen);
}

void ApplyKbdType(HMENU menu) {
  SetKbdType(Settings.kbd_type);
  ForwardKbdType(Settings.kbd_type);
  // Any other value is typed, and so checked, as JOLA.
  const KeyboardType typed = TypedKeyboardType(Settings.kbd_type);
  for (const KeyboardTypeRow& type : kKeyboardTypes) {
    Check(menu, type.menu_command, type.type == typed);
  }
}

void ApplyTibetanDigits(HMENU menu) {
  SetTibetanDigits(Settings.tibetan_digits);
  ForwardTibetanDigits(Settings.tibetan_digits);
  Check(menu, IDM_TIBETAN_DIGITS, Settings.tibetan_digits != 0);
}

void RefreshKeyboardWindow(HWND window) {
  ShowLatchedView(window);
  UpdateTrayIconForMode(window, NIM_MODIFY);
}

INT_PTR CALLBACK KeyboardWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (KbdStateMessage != 0 && message == KbdStateMessage) {
    SyncBypassWithHelper32();
    RefreshKeyboardWindow(window);
    return TRUE;
  }
  if (DiagnosticsMessage != 0 && message == DiagnosticsMessage) {
    SetWindowLongPtrW(window, DWLP_MSGRESULT, varnel::ReadDiagnostic(wparam));
    return TRUE;
  }
  if (TaskbarCreatedMessage != 0 && message == TaskbarCreatedMessage) {
    UpdateTrayIconForMode(window, NIM_ADD);
    return TRUE;
  }
  if (ShowKeyboardMessage != 0 && message == ShowKeyboardMessage) {
    ShowKeyboard(window);
    return TRUE;
  }
  switch (message) {
    case WM_ACTIVATEAPP:
      RefreshKeyboardWindow(window);
      return FALSE;
    case WM_INPUTLANGCHANGE:  // another keyboard layout: other letters on the keys
      RefreshKeyboardWindow(window);
      return FALSE;
    case WM_INITDIALOG:
      SetUp(window, lparam == kStartInTray);
      return FALSE;  // no control of the chart takes the focus
    case WM_SIZE:
      if (wparam == SIZE_MINIMIZED) {
        ShowWindow(window, SW_HIDE);
      } else {
        OnChartSize(window);
      }
      return FALSE;
    case WM_SIZING:
      KeepChartShape(window, wparam, reinterpret_cast<RECT*>(lparam));
      SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_GETMINMAXINFO:
      LimitChartTracking(window, reinterpret_cast<MINMAXINFO*>(lparam));
      return TRUE;
    case WM_EXITSIZEMOVE:
      RememberChartSize(window);
      return FALSE;
    case WM_DPICHANGED:
      OnChartDpiChanged(window, reinterpret_cast<const RECT*>(lparam));
      return TRUE;
    case WM_DRAWITEM:
      DrawChartButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) != SC_CLOSE) return FALSE;
      HideToTray(window);
      return TRUE;
    case WM_DESTROY:
      StopKeyLight();
      ForgetChart();
      return FALSE;
    case WM_MOUSEACTIVATE:
      SetWindowLongPtrW(window, DWLP_MSGRESULT, ChartMouseActivate(window));
      return TRUE;
    case WM_NCLBUTTONDOWN:
      if (!DragChart(window, wparam, lparam)) return FALSE;
      SetWindowLongPtrW(window, DWLP_MSGRESULT, 0);
      return TRUE;
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
      // Not for the notification menu (TrackPopupMenu), which is not the chart's.
      if (wparam == FALSE) OnChartMenuLoop(window, message == WM_ENTERMENULOOP);
      return FALSE;
    case kGiveBackForegroundMessage:
      GiveBackForeground(window);
      return TRUE;
    case WM_WINDOWPOSCHANGED:
      FollowChartVisibility(window);
      return FALSE;
    case kKeyLightMessage:
      LightKey(window, static_cast<int>(wparam));
      return TRUE;
    case WM_TIMER:
      if (wparam == kKeyLightTimer) {
        DimKeys(window);
      } else if (wparam == kClipboardRetryTimer) {
        RetryClipboardConversion(window);
      } else {
        return FALSE;
      }
      return TRUE;
    case WM_CLOSE:
      ShutDown(window);
      return TRUE;
    case WM_QUERYENDSESSION:
      OnQueryEndSession();
      return FALSE;  // the default answer lets the session end
    case WM_ENDSESSION:
      OnEndSession(window, wparam != FALSE);
      return TRUE;
    case WM_COMMAND:
      OnCommand(window, LOWORD(wparam));
      return TRUE;
    case WM_HOTKEY: {
      Conversion conversion = Conversion::kEwtsToTibetan;
      if (ConversionOfHotkey(wparam, &conversion)) ConvertClipboardOrSaySo(window, conversion);
      return TRUE;
    }
    case TrayIconMessage:
      HandleTrayMessage(window, lparam, TrayIconForMode(), TrayTip().get());
      return TRUE;
    default:
      return FALSE;
  }
}
