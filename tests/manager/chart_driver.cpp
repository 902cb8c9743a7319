/*
 * Drives the running manager's chart and an editor window from outside, through real input and
 * window messages. For each row of the table, ClickEveryRow has PressKeys record the editor's text
 * after every key, then TypeAndCompare replays the row and stops at the first text that differs.
 * ParseKeys turns the notation into keys, and KeyOf maps them to virtual keys for both presses and
 * chart clicks. The state lives in the other programs (text, caret, Shift latch, keyboard type,
 * clipboard), so steps poll or drain queues before reading it, and each pass begins with an
 * emptied editor.
 */
#include "tests/manager/chart_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/keyboard_types.h"
#include "manager/chart_keys.h"
#include "manager/resource.h"
#include "tests/manager/wine_support.h"
#include "tests/wine/driver.h"

using varnex::KeyboardType;
using varnex::StoredNumber;

// ClickEveryRow ties two things to these rows: a row with Tibetan on must leave text that begins
// with a Tibetan character, and any row with it off must end as the literal text of the English
// row. Changing those keys means changing that literal too.
const ChartRow kChartRows[] = {
    // A stack recomposed (gah), a shifted key (S), Backspace stepping back.
    {"JOLA", StoredNumber(KeyboardType::Jola), true, "gah bk. Sis{BS}s", nullptr},
    {"ACIP", StoredNumber(KeyboardType::Acip), true, "b-kra shis{BS}s gha", nullptr},
    {"EWTS", StoredNumber(KeyboardType::Ewts), true, "bkra shis rgyu{BS}a Tha", nullptr},
    // Tibetan digits, ༄༅ on Shift+3, Shift+Space.
    {"TCRC", StoredNumber(KeyboardType::Tcrc), true, "bsagarubs{BS}s #12", nullptr},
    {"English", StoredNumber(KeyboardType::Jola), false, "Hi,\tthr{BS}ere!\nOK", nullptr},
    {"JOLA, clicks and keys in turn", StoredNumber(KeyboardType::Jola), true, "gah bk. Sis{BS}s",
     "ckckckckckckcck"},
    {"EWTS, clicks and keys in turn", StoredNumber(KeyboardType::Ewts), true, "rgyu{BS}a bkra",
     "kckckckck"},
};
// The header declares the table without a bound, so other sources can learn its length only from
// this constant.
const size_t kChartRowCount = sizeof kChartRows / sizeof kChartRows[0];

std::vector<ChartKey> ParseKeys(const char* keys, const char* how) {
  std::vector<ChartKey> parsed;
  for (const char* at = keys; *at != 0; ++at) {
    char character = *at;
    // The marker is four characters but one key: at moves on by 3 here and the loop adds the
    // fourth. "s{BS}s" thus gives three keys: s, 0, s.
    if (std::strncmp(at, "{BS}", 4) == 0) {
      character = 0;
      at += 3;
    }
    const bool click = how == nullptr || how[parsed.size()] != 'k';
    parsed.push_back({character, click});
  }
  return parsed;
}

std::string DescribeKeys(const std::vector<ChartKey>& keys) {
  std::string text;
  for (const ChartKey& key : keys) {
    text += key.character == 0      ? std::string("{BS}")
            : key.character == '\n' ? std::string("{Enter}")
            : key.character == '\t' ? std::string("{Tab}")
                                    : std::string(1, key.character);
  }
  return text;
}

std::u16string ReadEditText(HWND edit) {
  return WithModelLineBreaks(ReadWindowText(edit));
}

namespace {

// The virtual key and Shift of a US key.
InjectedKey KeyOf(char character) {
  switch (character) {
    case 0:
      return {VK_BACK, false, false};
    case '\n':
      return {VK_RETURN, false, false};
    case '\t':
      return {VK_TAB, false, false};
    // VkKeyScanW returns the virtual key in the low byte and the modifiers above it, where 0x100
    // is Shift: on a US layout 'S' gives 0x153, so key 0x53 with Shift. It returns -1 when the
    // layout lacks the character, passed on as virtual key 0, which ButtonOfKey tests for.
    default: {
      const SHORT key = VkKeyScanW(static_cast<wchar_t>(static_cast<unsigned char>(character)));
      if (key == -1) return {0, false, false};
      return {static_cast<WORD>(key & 0xFF), (key & 0x100) != 0, false};
    }
  }
}

// The units of a text in hexadecimal, for messages.
std::string Units(const std::u16string& text) {
  std::string units;
  char unit[8];
  for (char16_t c : text) {
    std::snprintf(unit, sizeof unit, "%s%04X", units.empty() ? "" : " ", static_cast<unsigned>(c));
    units += unit;
  }
  return "[" + units + "]";
}

// Waits until the editor shows want; a key that changes nothing is given a
// moment and the editor's queue is drained.
bool WaitForText(const Editor& editor, const std::u16string& want, bool changes) {
  // When the key should change nothing, the old text already equals want and polling would succeed
  // before the key had arrived. The delay gives a wrong change time to show.
  if (!changes) {
    PumpFor(300);
    DrainQueued(editor.edit, 4);
  }
  return PumpUntil([&] { return editor.Text() == want; }, 4000);
}

bool TitleShows(HWND chart, const wchar_t* view) {
  return PumpUntil([&] { return WindowText(chart).find(view) != std::wstring::npos; }, 4000);
}

}  // namespace

void PutBesideChart(const Editor& editor, HWND chart) {
  RECT rect = {};
  GetWindowRect(chart, &rect);
  // The editor starts at the screen's top and ends 10 pixels above the chart: a chart at 600 gives
  // a height of 590. A chart at 250 or higher up leaves too little room, so the editor gets 240
  // and the chart is moved to 250.
  const int height = rect.top > 250 ? rect.top - 10 : 240;
  SetWindowPos(editor.window, nullptr, 0, 0, 640, height, SWP_NOZORDER | SWP_NOACTIVATE);
  if (rect.top <= 250) {
    SetWindowPos(chart, nullptr, rect.left, 250, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  PumpFor(200);
}

// Goes from character to virtual key to scan code to button. On a US layout '!' is Shift and the 1
// key, scan code 2, so button 1111 with shifted set. shifted is written even when the result is 0.
int ButtonOfKey(char character, bool* shifted) {
  const InjectedKey key = KeyOf(character);
  *shifted = key.shift;
  if (key.virtual_key == 0) return 0;
  return chart::ButtonOfScanCode(MapVirtualKeyW(key.virtual_key, MAPVK_VK_TO_VSC), false);
}

// Adds one text for each key, even when a key changes nothing, so that indexes in the result match
// those in keys.
std::vector<std::u16string> PressKeys(const Editor& editor, const std::vector<ChartKey>& keys) {
  std::vector<std::u16string> texts;
  for (const ChartKey& key : keys) {
    PressKey(KeyOf(key.character), [&] { DrainQueued(editor.edit, 6); });
    PumpFor(30);
    texts.push_back(editor.Text());
  }
  return texts;
}

std::string TypeAndCompare(HWND chart, const Editor& editor, const std::vector<ChartKey>& keys,
                           const std::vector<std::u16string>& expected) {
  std::u16string before = editor.Text();
  for (size_t i = 0; i < keys.size() && i < expected.size(); ++i) {
    const ChartKey& key = keys[i];
    const std::string step = "key " + std::to_string(i + 1) + " of " + DescribeKeys(keys) + " (" +
                             DescribeKeys({key}) + (key.click ? ", clicked" : ", pressed") + ")";
    if (key.click) {
      bool shifted = false;
      const int button = key.character == 0      ? IDC_BACKSPACE
                         : key.character == '\n' ? IDC_ENTER
                         : key.character == '\t' ? IDC_TAB
                                                 : ButtonOfKey(key.character, &shifted);
      if (button == 0) return step + ": no button on the chart";
      // The latch is checked on both sides of the click: the title must show Shift before the key
      // is clicked, or the plain character would be typed, and must return to Normal afterwards,
      // since one key uses the latch up.
      if (shifted) {
        ClickChartButton(chart, IDC_SHIFT_LEFT);
        if (!TitleShows(chart, L"(Shift)")) return step + ": Shift did not latch";
      }
      ClickChartButton(chart, button);
      if (shifted && !TitleShows(chart, L"(Normal)")) return step + ": the latch stayed";
    } else {
      PressKey(KeyOf(key.character), [] {});
    }
    if (!WaitForText(editor, expected[i], expected[i] != before)) {
      return step + ": " + editor.name + " shows " + Units(editor.Text()) + ", typed keys gave " +
             Units(expected[i]);
    }
    before = expected[i];
  }
  return "";
}

// EM_GETSEL packs both positions into one result, 16 bits each, which suits the short texts typed
// here.
std::pair<DWORD, DWORD> Selection(HWND edit) {
  DWORD_PTR packed = 0;
  SendMessageTimeoutW(edit, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &packed);
  return {LOWORD(packed), HIWORD(packed)};
}

namespace {

constexpr DWORD kTimeoutMs = 10000;

// Chooses the row's keyboard type in the manager and its mode in the editor.
void PrepareRow(HWND chart, const ChartRow& row, const Editor& editor,
                const ChartRowSetting& setting) {
  // The command is posted, so it returns before the manager has acted; the wait ends once the
  // setting has reached the hook library. The editor must be in front before switch_to, which acts
  // on the foreground program.
  PostMessageW(chart, WM_COMMAND, varnex::StoredKeyboardType(row.kbd_type)->menu_command, 0);
  ASSERT_TRUE(PumpUntil([&] { return setting.has_kbd_type(row.kbd_type); }, kTimeoutMs));
  ASSERT_TRUE(BringToForeground(editor.window, kTimeoutMs));
  ASSERT_TRUE(setting.switch_to(row.tibetan));
}

// Escape ends the syllable, so that the next pass starts afresh; then the
// editor is emptied.
void EndPass(const Editor& editor) {
  PressKey({VK_ESCAPE, false, false}, [&] { DrainQueued(editor.edit, 4); });
  SendMessageW(editor.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
}

}  // namespace

void ClickEveryRow(HWND chart, const Editor& editor, const ChartRowSetting& setting) {
  PutBesideChart(editor, chart);
  {
    RECT a = {}, b = {}, both = {};
    GetWindowRect(editor.window, &a);
    GetWindowRect(chart, &b);
    // An overlap could put a click meant for a button onto the editor instead.
    ASSERT_FALSE(IntersectRect(&both, &a, &b))
        << editor.name << " " << a.left << "," << a.top << "-" << a.right << "," << a.bottom
        << " chart " << b.left << "," << b.top << "-" << b.right << "," << b.bottom;
  }
  for (size_t i = 0; i < kChartRowCount; ++i) {
    const ChartRow& row = kChartRows[i];
    SCOPED_TRACE(testing::Message() << editor.name << ", " << row.name << ": " << row.keys);
    PrepareRow(chart, row, editor, setting);
    EndPass(editor);
    // Without how, ParseKeys marks each key as a click, so the reference pass turns them all into
    // presses.
    std::vector<ChartKey> pressed = ParseKeys(row.keys);
    for (ChartKey& key : pressed) key.click = false;
    const std::vector<std::u16string> expected = PressKeys(editor, pressed);
    ASSERT_FALSE(expected.empty());
    // Taken before EndPass empties the editor and so resets the caret.
    const std::pair<DWORD, DWORD> typed_caret = Selection(editor.edit);
    // The two passes could agree on the same wrong text, so the reference itself is checked.
    // Should it be empty, [0] reads the terminating zero and the check fails.
    if (row.tibetan) {
      EXPECT_GE(expected.back()[0], u'\u0F00') << "the keys typed Tibetan";
    } else {
      EXPECT_EQ(expected.back(), u"Hi,\tthere!\nOK");
    }
    EndPass(editor);
    EXPECT_EQ(TypeAndCompare(chart, editor, ParseKeys(row.keys, row.how), expected), "");
    EXPECT_EQ(GetForegroundWindow(), editor.window) << "the chart took the foreground";
    EXPECT_EQ(FocusOfThread(editor.window), editor.edit);
    EXPECT_EQ(Selection(editor.edit), typed_caret) << "the caret where the keys left it";
    EndPass(editor);
  }
  EXPECT_TRUE(setting.switch_to(false));
}

// The clipboard's text as this process reads it; nullopt when it holds none.
std::optional<std::u16string> ClipboardText() {
  std::optional<std::u16string> text;
  // Only one program can have the clipboard open at a time, so this retries for about 400 ms. If
  // it never opens, GetClipboardData yields null and the result is nullopt, as for a clipboard
  // without text.
  for (int attempt = 0; attempt < 20 && !OpenClipboard(nullptr); ++attempt) Sleep(20);
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const char16_t*>(GlobalLock(data))) {
      // Copies up to the terminating zero while the memory is locked. The handle stays the
      // clipboard's and must not be freed here.
      text = units;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

bool EmptyTheClipboard() {
  if (!OpenClipboard(nullptr)) return false;
  const bool emptied = EmptyClipboard() != FALSE;
  CloseClipboard();
  return emptied;
}

// Doesn't wait for the program to react; callers poll or pump for the effect.
void PressControl(WORD key, bool shift) {
  PressKey({key, shift, true}, [] {});
}

void CopyConvertAndPaste(const Editor& editor) {
  ASSERT_TRUE(BringToForeground(editor.window, kTimeoutMs));
  PressKeys(editor, ParseKeys("bkra shis bde legs/"));
  ASSERT_EQ(editor.Text(), u"bkra shis bde legs/");
  // For example, "bkra" becomes three units, 0F56 0F40 0FB2, as the vowel a is not written; a
  // space becomes 0F0B and the slash 0F0D.
  const std::u16string tibetan =
      u"\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66\u0F0B\u0F56\u0F51\u0F7A\u0F0B\u0F63"
      u"\u0F7A\u0F42\u0F66\u0F0D";
  struct Case {
    WORD hotkey;
    std::u16string copied, pasted;
  };
  // The order matters: the second case copies what the first one pasted.
  const Case cases[] = {
      {VK_F7, u"bkra shis bde legs/", tibetan},  // EWTS -> Tibetan
      {VK_F8, tibetan, u"bkra shis bde legs/"},  // Tibetan -> EWTS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.copied));
    PressControl('A');
    PressControl('C');
    ASSERT_TRUE(PumpUntil([&] { return ClipboardText() == c.copied; }));
    // Under Wine the copy goes on to the X display's clipboard a moment
    // later; a conversion made meanwhile can be overwritten by it.
    PumpFor(500);
    PressControl(c.hotkey, true);
    EXPECT_TRUE(PumpUntil([&] { return ClipboardText() == c.pasted; }))
        << testing::PrintToString(ClipboardText().value_or(u"<no text>"));
    PressControl('V');
    EXPECT_TRUE(PumpUntil([&] { return editor.Text() == c.pasted; }))
        << testing::PrintToString(editor.Text());
    EXPECT_EQ(GetForegroundWindow(), editor.window);
  }

  ASSERT_TRUE(EmptyTheClipboard());
  PressControl(VK_F7, true);
  // That nothing happens can't be polled for, so the hotkey gets a fixed time in which a wrong
  // result could appear.
  PumpFor(500);
  EXPECT_EQ(ClipboardText(), std::nullopt) << "nothing put on an empty clipboard";
  PressControl('V');
  DrainQueued(editor.edit, 4);
  EXPECT_EQ(editor.Text(), cases[1].pasted) << "nothing to paste";
}
