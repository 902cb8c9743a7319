// Resource identifiers of the keyboard manager, shared by the resource script
// and the code.
#pragma once

#define IDI_VARNEL 101
#define IDR_KEYBOARD_MENU 106
#define IDD_ABOUT 121
#define IDD_KEYBOARD 143
#define IDI_TRAY_TIBETAN 147
#define IDI_TRAY_ENGLISH 148
#define IDR_TRAY_MENU 150
#define IDB_CLOSE 152
#define IDD_CONVERT 160
#define IDD_HOTKEYS 161

#define IDC_ABOUT_TEXT 1089
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// The Convert window.
#define IDC_CONVERT_SOURCE 1200
#define IDC_CONVERT_DIRECTION 1201
#define IDC_CONVERT_RESULT 1202
#define IDC_CONVERT_STATUS 1203
#define IDC_CONVERT_COPY 1204

// The clipboard hotkeys' dialog.
#define IDC_HOTKEY_TO_TIBETAN 1210
#define IDC_HOTKEY_TO_EWTS 1211
#define IDC_HOTKEY_CLEAR_TO_TIBETAN 1212
#define IDC_HOTKEY_CLEAR_TO_EWTS 1213

// Key buttons 1111 to 1162 (scan code + 1109) and the mode buttons. The
// named keys among the key buttons:
#define IDC_BACKSPACE 1123
#define IDC_TAB 1124
#define IDC_ENTER 1137
#define IDC_SHIFT_LEFT 1138
#define IDC_SHIFT_RIGHT 1151
#define IDC_SPACE 1163
#define IDC_CAPS 1164
#define IDC_NORMAL_LEFT 1165
#define IDC_NORMAL_RIGHT 1167

#define IDM_EXIT 40005
#define IDM_ABOUT 40006
#define IDM_ALWAYS_ON_TOP 40010
#define IDM_LAYOUT_JOLA 40016
#define IDM_KEY_SCROLL_LOCK 40018
#define IDM_KEY_NUM_LOCK 40019
#define IDM_KEY_CAPS_LOCK 40020
#define IDM_LAYOUT_ACIP 40021
#define IDM_LAYOUT_EWTS 40022
#define IDM_TRAY_CLOSE 40026
#define IDM_LAYOUT_TCRC 40100
#define IDM_TIBETAN_DIGITS 40101

// The notification-area menu's own items (its layout items are those of the
// keyboard window's menu).
#define IDM_TRAY_TIBETAN_INPUT 40200
#define IDM_TRAY_SHOW_KEYBOARD 40201

// Conversion: the Convert window (Keyboard menu), the clipboard (the
// notification menu and the hotkeys) and the hotkeys' dialog (Setup menu).
#define IDM_CONVERT 40300
#define IDM_CLIPBOARD_TO_TIBETAN 40301
#define IDM_CLIPBOARD_TO_EWTS 40302
#define IDM_CLIPBOARD_HOTKEYS 40303
