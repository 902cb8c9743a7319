#include "manager/tray.h"

#include <cstdint>

#include "engine/keyboard_types.h"
#include "hooklib/varnex.h"
#include "manager/app.h"
#include "manager/chart_input.h"
#include "manager/helper_link.h"
#include "manager/keyboard_text.h"
#include "manager/object_count.h"
#include "manager/resource.h"
#include "manager/settings.h"

// The first form of the record (a 64-unit tip) is understood by every shell;
// its size depends on the pointer width: 152 bytes for 32-bit, 168 for 64-bit.
static_assert(sizeof(void*) != 8 || NOTIFYICONDATAW_V1_SIZE == 168);
static_assert(sizeof(void*) != 4 || NOTIFYICONDATAW_V1_SIZE == 152);

NotifyIconFunction NotifyIcon = Shell_NotifyIconW;

BOOL UpdateTrayIcon(HWND window, DWORD action, HICON icon, const wchar_t* tip) {
  NOTIFYICONDATAW data = {};
  data.cbSize = NOTIFYICONDATAW_V1_SIZE;
  data.hWnd = window;
  data.uID = kTrayIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = TrayIconMessage;
  data.hIcon = icon;
  static_assert(sizeof(wchar_t) == sizeof(uint16_t));
  CopyTip(reinterpret_cast<const uint16_t*>(tip), reinterpret_cast<uint16_t*>(data.szTip), 64);
  return NotifyIcon(action, &data);
}

BOOL ShowTrayBalloon(HWND window, const wchar_t* title, const wchar_t* text) {
  // Balloons need the second form of the record; the shell takes any form
  // in any call.
  NOTIFYICONDATAW data = {};
  data.cbSize = NOTIFYICONDATAW_V2_SIZE;
  data.hWnd = window;
  data.uID = kTrayIconId;
  data.uFlags = NIF_INFO;
  data.dwInfoFlags = NIIF_INFO;
  CopyTip(reinterpret_cast<const uint16_t*>(title), reinterpret_cast<uint16_t*>(data.szInfoTitle),
          sizeof(data.szInfoTitle) / sizeof(data.szInfoTitle[0]));
  CopyTip(reinterpret_cast<const uint16_t*>(text), reinterpret_cast<uint16_t*>(data.szInfo),
          sizeof(data.szInfo) / sizeof(data.szInfo[0]));
  return NotifyIcon(NIM_MODIFY, &data);
}

namespace {

// The submenu of menu (at any depth) that holds the command, or null.
HMENU SubMenuWith(HMENU menu, UINT command) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (GetMenuItemID(menu, i) == command) return menu;
    if (HMENU sub = GetSubMenu(menu, i)) {
      if (HMENU found = SubMenuWith(sub, command)) return found;
    }
  }
  return nullptr;
}

// Copies the window's layout items (Setup > Keyboard Layout) into the popup
// at position, as radio items with their checks: every layout the window
// offers is offered here, with the same command.
void InsertLayoutItems(HMENU popup, UINT position, HMENU window_menu) {
  HMENU layouts = window_menu != nullptr ? SubMenuWith(window_menu, IDM_LAYOUT_JOLA) : nullptr;
  if (layouts == nullptr) return;
  const int count = GetMenuItemCount(layouts);
  for (int i = 0; i < count; ++i) {
    wchar_t text[64] = {};
    MENUITEMINFOW item = {};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
    item.dwTypeData = text;
    item.cch = sizeof(text) / sizeof(text[0]);
    if (!GetMenuItemInfoW(layouts, static_cast<UINT>(i), TRUE, &item)) continue;
    if ((item.fType & MFT_SEPARATOR) != 0 || item.hSubMenu != nullptr) continue;
    MENUITEMINFOW copy = {};
    copy.cbSize = sizeof(copy);
    copy.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
    copy.fType = MFT_STRING | MFT_RADIOCHECK;
    copy.fState = item.fState & MFS_CHECKED;
    copy.wID = item.wID;
    copy.dwTypeData = text;
    InsertMenuItemW(popup, position++, TRUE, &copy);
  }
}

}  // namespace

void ShowTrayMenu(HWND window, int x, int y) {
  HMENU menu = LoadMenuW(Instance, MAKEINTRESOURCEW(IDR_TRAY_MENU));
  if (menu == nullptr) return;
  varnel::CountCreated(varnel::GuiObject::Menu);
  HBITMAP cross = LoadBitmapW(Instance, MAKEINTRESOURCEW(IDB_CLOSE));
  if (cross != nullptr) varnel::CountCreated(varnel::GuiObject::Bitmap);
  SetMenuItemBitmaps(menu, IDM_TRAY_CLOSE, MF_BYCOMMAND, cross, cross);
  HMENU popup = GetSubMenu(menu, 0);
  CheckMenuItem(popup, IDM_TRAY_TIBETAN_INPUT,
                MF_BYCOMMAND | (ByPass() == 0 ? MF_CHECKED : MF_UNCHECKED));
  // Without a known activation key there is no key to press.
  if (varnex::StoredLockKey(Settings.activation_key) == nullptr) {
    EnableMenuItem(popup, IDM_TRAY_TIBETAN_INPUT, MF_BYCOMMAND | MF_GRAYED);
  }
  // Between the two separators that follow "Tibetan input".
  InsertLayoutItems(popup, 2, GetMenu(window));
  // What a double click would do, and a left click does: show the chart.
  SetMenuDefaultItem(popup, IDM_TRAY_SHOW_KEYBOARD, FALSE);
  SetForegroundWindow(window);
  // Under Wine the activation of a hidden window posts messages that, met
  // inside the menu's loop, close the menu at once: they are handled first.
  MSG pending;
  while (IsWindow(window) && PeekMessageW(&pending, window, 0, 0, PM_REMOVE)) {
    TranslateMessage(&pending);
    DispatchMessageW(&pending);
  }
  TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, x, y, 0, window, nullptr);
  // The menu closes properly on the next click elsewhere only when the
  // window gets a message after it.
  PostMessageW(window, WM_NULL, 0, 0);
  if (DestroyMenu(menu)) varnel::CountDestroyed(varnel::GuiObject::Menu);
  if (cross != nullptr && DeleteObject(cross)) varnel::CountDestroyed(varnel::GuiObject::Bitmap);
}

void HandleTrayMessage(HWND window, LPARAM mouse_message, HICON current_icon, const wchar_t* tip) {
  switch (LOWORD(mouse_message)) {
    case WM_LBUTTONDOWN:
      ShowChartInFront(window);
      break;
    case WM_RBUTTONDOWN: {
      POINT cursor = {};
      GetCursorPos(&cursor);
      ShowTrayMenu(window, cursor.x, cursor.y);
      break;
    }
    default:
      UpdateTrayIcon(window, NIM_MODIFY, current_icon, tip);
      break;
  }
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ShowHelper32Status(dialog);
      ShowWindow(dialog, SW_SHOWNORMAL);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, IDOK);
      return TRUE;
    default:
      return FALSE;
  }
}
