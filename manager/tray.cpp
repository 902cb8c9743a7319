#include "manager/tray.h"

#include <cstdint>

#include "manager/app.h"
#include "manager/helper_link.h"
#include "manager/keyboard_text.h"
#include "manager/object_count.h"
#include "manager/resource.h"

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

void ShowTrayMenu(HWND window, int x, int y) {
  HMENU menu = LoadMenuW(Instance, MAKEINTRESOURCEW(IDR_TRAY_MENU));
  if (menu == nullptr) return;
  varnel::CountCreated(varnel::GuiObject::Menu);
  HBITMAP cross = LoadBitmapW(Instance, MAKEINTRESOURCEW(IDB_CLOSE));
  if (cross != nullptr) varnel::CountCreated(varnel::GuiObject::Bitmap);
  SetMenuItemBitmaps(menu, IDM_TRAY_CLOSE, MF_BYCOMMAND, cross, cross);
  HMENU popup = GetSubMenu(menu, 0);
  SetForegroundWindow(window);
  TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, x, y, 0, window, nullptr);
  if (DestroyMenu(menu)) varnel::CountDestroyed(varnel::GuiObject::Menu);
  if (cross != nullptr && DeleteObject(cross)) varnel::CountDestroyed(varnel::GuiObject::Bitmap);
}

void HandleTrayMessage(HWND window, LPARAM mouse_message, HICON current_icon) {
  switch (LOWORD(mouse_message)) {
    case WM_LBUTTONDOWN:
      ShowWindow(window, SW_RESTORE);
      SetForegroundWindow(window);
      break;
    case WM_RBUTTONDOWN: {
      POINT cursor = {};
      GetCursorPos(&cursor);
      ShowTrayMenu(window, cursor.x, cursor.y);
      break;
    }
    default:
      UpdateTrayIcon(window, NIM_MODIFY, current_icon, kTrayTip);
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
