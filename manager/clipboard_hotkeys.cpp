#include "manager/clipboard_hotkeys.h"

#include <commctrl.h>

#include "manager/app.h"
#include "manager/resource.h"
#include "manager/settings.h"
#include "manager/tray.h"

namespace {

struct ClipboardHotkey {
  int id;  // of RegisterHotKey
  Conversion conversion;
  int32_t ManagerSettings::*setting;
  const wchar_t* name;
  int control;        // in the dialog
  int clear_control;  // its Clear button
};

constexpr ClipboardHotkey kHotkeys[] = {
    {1, Conversion::kEwtsToTibetan, &ManagerSettings::hotkey_ewts_to_tibetan,
     L"EWTS \u2192 Tibetan", IDC_HOTKEY_TO_TIBETAN, IDC_HOTKEY_CLEAR_TO_TIBETAN},
    {2, Conversion::kTibetanToEwts, &ManagerSettings::hotkey_tibetan_to_ewts,
     L"Tibetan \u2192 EWTS", IDC_HOTKEY_TO_EWTS, IDC_HOTKEY_CLEAR_TO_EWTS},
};

UINT ModifiersOf(int32_t hotkey) {
  const int flags = (hotkey >> 8) & 0xFF;
  return ((flags & HOTKEYF_CONTROL) != 0 ? MOD_CONTROL : 0) |
         ((flags & HOTKEYF_SHIFT) != 0 ? MOD_SHIFT : 0) |
         ((flags & HOTKEYF_ALT) != 0 ? MOD_ALT : 0);
}

UINT VirtualKeyOf(int32_t hotkey) {
  return static_cast<UINT>(hotkey & 0xFF);
}

std::wstring KeyName(UINT virtual_key, bool extended) {
  if (virtual_key >= VK_F1 && virtual_key <= VK_F24) {
    return L"F" + std::to_wstring(virtual_key - VK_F1 + 1);
  }
  if ((virtual_key >= '0' && virtual_key <= '9') || (virtual_key >= 'A' && virtual_key <= 'Z')) {
    return std::wstring(1, static_cast<wchar_t>(virtual_key));
  }
  wchar_t name[64] = {};
  const LONG scan = static_cast<LONG>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
  if (GetKeyNameTextW((scan << 16) | (extended ? 1 << 24 : 0), name, 64) > 0) return name;
  return L"key " + std::to_wstring(virtual_key);
}

void SayTaken(HWND window, const std::wstring& taken) {
  const std::wstring text = taken +
                            L": another program uses it, so it does not convert the clipboard. "
                            L"Choose another in Setup \u203A Clipboard Hotkeys.";
  ShowTrayBalloon(window, L"A clipboard hotkey is taken", text.c_str());
}

void ShowHotkeys(HWND dialog) {
  for (const ClipboardHotkey& hotkey : kHotkeys) {
    SendDlgItemMessageW(dialog, hotkey.control, HKM_SETHOTKEY,
                        static_cast<WPARAM>(Settings.*hotkey.setting & 0xFFFF), 0);
  }
}

void TakeHotkeys(HWND dialog) {
  for (const ClipboardHotkey& hotkey : kHotkeys) {
    Settings.*hotkey.setting = static_cast<int32_t>(
        SendDlgItemMessageW(dialog, hotkey.control, HKM_GETHOTKEY, 0, 0) & 0xFFFF);
  }
}

INT_PTR CALLBACK HotkeysProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ShowHotkeys(dialog);
      return TRUE;
    case WM_COMMAND:
      for (const ClipboardHotkey& hotkey : kHotkeys) {
        if (LOWORD(wparam) == hotkey.clear_control) {
          SendDlgItemMessageW(dialog, hotkey.control, HKM_SETHOTKEY, 0, 0);
          return TRUE;
        }
      }
      if (LOWORD(wparam) == IDOK) {
        TakeHotkeys(dialog);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

std::wstring HotkeyName(int32_t hotkey) {
  if ((hotkey & 0xFF) == 0) return L"none";
  const int flags = (hotkey >> 8) & 0xFF;
  std::wstring name;
  if ((flags & HOTKEYF_CONTROL) != 0) name += L"Ctrl+";
  if ((flags & HOTKEYF_ALT) != 0) name += L"Alt+";
  if ((flags & HOTKEYF_SHIFT) != 0) name += L"Shift+";
  return name + KeyName(VirtualKeyOf(hotkey), (flags & HOTKEYF_EXT) != 0);
}

void UnregisterClipboardHotkeys(HWND window) {
  for (const ClipboardHotkey& hotkey : kHotkeys) UnregisterHotKey(window, hotkey.id);
}

void RegisterClipboardHotkeys(HWND window) {
  UnregisterClipboardHotkeys(window);
  std::wstring taken;
  for (const ClipboardHotkey& hotkey : kHotkeys) {
    const int32_t setting = Settings.*hotkey.setting;
    if (VirtualKeyOf(setting) == 0) continue;
    if (RegisterHotKey(window, hotkey.id, ModifiersOf(setting) | MOD_NOREPEAT,
                       VirtualKeyOf(setting))) {
      continue;
    }
    if (!taken.empty()) taken += L", ";
    taken += HotkeyName(setting) + L" (" + hotkey.name + L")";
  }
  if (!taken.empty()) SayTaken(window, taken);
}

bool ConversionOfHotkey(WPARAM id, Conversion* conversion) {
  for (const ClipboardHotkey& hotkey : kHotkeys) {
    if (static_cast<WPARAM>(hotkey.id) == id) {
      *conversion = hotkey.conversion;
      return true;
    }
  }
  return false;
}

void ChooseClipboardHotkeys(HWND window) {
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_HOTKEY_CLASS};
  InitCommonControlsEx(&controls);
  if (DialogBoxParamW(Instance, MAKEINTRESOURCEW(IDD_HOTKEYS), window, HotkeysProc, 0) == IDOK) {
    RegisterClipboardHotkeys(window);
  }
}
