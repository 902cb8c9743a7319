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

#define IDC_ABOUT_TEXT 1089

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
