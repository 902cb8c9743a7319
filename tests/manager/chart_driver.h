// Clicking the running manager's chart as a user does, and the same keys
// pressed on the keyboard for comparison: a row of keys is typed into an
// editor once with real key presses and once by clicks on the chart (or
// both mixed), and the editor's text must be the same after every key.
// Shared by the manager's program tests (64-bit editors) and its helper
// tests (32-bit editors).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One key of a row: a character of a US keyboard ('\n' is Enter, '\t' Tab),
// or Backspace; clicked on the chart or pressed on the keyboard.
struct ChartKey {
  char character;  // 0 for Backspace
  bool click;
};

// A row of keys in a small notation: each character is one key, "{BS}" is
// Backspace. how, when given, says for each key in turn 'c' (a click on the
// chart) or 'k' (a key press); without it every key is clicked.
std::vector<ChartKey> ParseKeys(const char* keys, const char* how = nullptr);
// The row with the "{BS}" notation, for messages.
std::string DescribeKeys(const std::vector<ChartKey>& keys);

// A row of the table: the keyboard type (engine/keyboard_types.h's stored
// number), Tibetan input on or off, the keys.
struct ChartRow {
  const char* name;
  int32_t kbd_type;
  bool tibetan;
  const char* keys;
  const char* how;
};
// Every keyboard type with Backspace and shifted keys (so the Shift latch),
// Enter and Tab with Tibetan input off, and clicks mixed with key presses.
extern const ChartRow kChartRows[];
extern const size_t kChartRowCount;

// The editor being typed into: its top-level window, the control with the
// focus, and its text with the model's line breaks.
struct Editor {
  const char* name;
  HWND window;
  HWND edit;
  std::u16string (*read)(HWND edit);
  std::u16string Text() const { return read(edit); }
};
std::u16string ReadEditText(HWND edit);

// Places the editor above the chart, clear of it, as one arranges a
// keyboard to click beside a document (Wine draws a window that is not
// active below the active one even when it is topmost).
void PutBesideChart(const Editor& editor, HWND chart);

// The chart button of a US key (a character, or 0 for Backspace); shifted
// says that the character needs Shift. 0 when the chart has no such key.
int ButtonOfKey(char character, bool* shifted);

// Presses the keys one by one into the editor in front and returns its text
// after each.
std::vector<std::u16string> PressKeys(const Editor& editor, const std::vector<ChartKey>& keys);

// Types the keys into the editor in front as keys says (clicks on the chart
// and key presses), waiting after each for the text that expected holds for
// it. Returns an empty string when every text came, otherwise what went
// wrong.
std::string TypeAndCompare(HWND chart, const Editor& editor, const std::vector<ChartKey>& keys,
                           const std::vector<std::u16string>& expected);

// The selection of an edit control, start and end.
std::pair<DWORD, DWORD> Selection(HWND edit);

// How a suite sets a row up: whether the hook library of the editor's
// bitness has the keyboard type, and switching Tibetan input in the editor
// in front (true when it switched).
struct ChartRowSetting {
  std::function<bool(int32_t kbd_type)> has_kbd_type;
  std::function<bool(bool tibetan)> switch_to;
};

// Every row of kChartRows typed into the editor with key presses, then by
// clicks on the chart (or both in turn): after every key the editor shows
// the same text, and it keeps the foreground, the focus and the caret. Ends
// with Tibetan input off.
void ClickEveryRow(HWND chart, const Editor& editor, const ChartRowSetting& setting);

// The clipboard's text as this process reads it; nullopt when it holds none.
std::optional<std::u16string> ClipboardText();
bool EmptyTheClipboard();
// Control with a key (and Shift), pressed into the program in front.
void PressControl(WORD key, bool shift = false);

// As a typist does it, with Tibetan input off: EWTS typed into the editor,
// copied (Control+A, Control+C), converted with the manager's hotkey
// (Control+Shift+F7) and pasted over itself (Control+V), then back with
// Control+Shift+F8; an empty clipboard stays empty and pastes nothing.
void CopyConvertAndPaste(const Editor& editor);
