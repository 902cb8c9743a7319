// Driving real Windows applications from a test under Wine: starting and
// closing them, putting them in front, injecting key presses and clicks with
// SendInput, and reading their text back; and what the editor model of
// tools/typist.h expects them to receive. Reused by every suite that starts
// processes or types into applications (the hook library's, the keyboard
// manager's, the end-to-end, fault and installer tests).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/context.h"
#include "engine/keyboard_types.h"
#include "tools/typist.h"

// Directory of the running executable, with a trailing backslash.
std::wstring ExeDirectory();

// Polls condition every few milliseconds until it holds or timeout_ms passes.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms);

// Starts command_line (the program's path first, quoted). With output, the
// process writes its standard output and error into that handle, which it
// inherits. False when the process could not be created.
bool StartProcess(const std::wstring& command_line, PROCESS_INFORMATION* process,
                  HANDLE output = nullptr);

// Ends process by force unless it has ended, waits for it and closes its
// handles. True when it has ended; also for a process never started.
bool EndProcess(PROCESS_INFORMATION* process, DWORD timeout_ms);

// Runs command_line and returns what it writes to standard output and error,
// without carriage returns, once it has ended. With running, returns after
// the first line instead and leaves the process running in *running.
std::wstring RunAndRead(const std::wstring& command_line, PROCESS_INFORMATION* running = nullptr);

struct AppProcess {
  HANDLE process = nullptr;
  DWORD pid = 0;
  HWND window = nullptr;  // its top-level window once found
};

// The first visible top-level window of process pid whose class is
// class_name (any class when null).
HWND FindProcessWindow(DWORD pid, const wchar_t* class_name);

// Starts command_line and waits for its top-level window of class class_name.
bool StartApp(const std::wstring& command_line, const wchar_t* class_name, DWORD timeout_ms,
              AppProcess* app);

// Posts WM_CLOSE and waits until the process has ended, posting once more if
// it has not; ends it by force as a last resort. True when it closed itself.
// Wine answers WM_CLOSE before the process is gone, so the wait matters: the
// next test would otherwise find the old windows.
bool CloseApp(AppProcess* app, DWORD timeout_ms);

// The focus window of the thread of window (null when it has none).
HWND FocusOfThread(HWND window);

// Makes window the foreground window and waits until it is.
bool BringToForeground(HWND window, DWORD timeout_ms);

// One key transition through SendInput (scan code from the current layout).
void SendKey(WORD virtual_key, bool down);

struct InjectedKey {
  WORD virtual_key = 0;
  bool shift = false;
  bool control = false;
  bool extended = false;  // KEYEVENTF_EXTENDEDKEY: the numeric keypad's / and Enter
  bool alt = false;
};

// Presses and releases key with its modifiers held around it, all in one
// SendInput, then calls processed(). The hook reads the modifiers from the
// key state that goes with the messages the application has retrieved, so
// nothing has to wait for the application to see them.
void PressKey(const InjectedKey& key, const std::function<void()>& processed);

// The inputs of such a press, for runs of keys sent in one SendInput.
void AppendKeyPress(const InjectedKey& key, std::vector<INPUT>* inputs);

// Presses a lock key (Scroll, Num or Caps Lock) and counts the presses: Wine
// keeps the lights per thread, so a test can only know them by counting.
void PressLockKey(WORD virtual_key);
// The light as the presses counted since this process started (off at first).
bool LockLightCounted(WORD virtual_key);

// A left click in the middle of window's client area.
void ClickInWindow(HWND window);
// The inputs of a left click at a point of window's client area.
void AppendClick(HWND window, POINT client_point, std::vector<INPUT>* inputs);

// A left click in the middle of a button of the keyboard manager's chart
// (its dialog item button_id), in screen pixels as this thread sees them.
void ClickChartButton(HWND chart, int button_id);

// Puts text on the clipboard as Unicode text; false when the clipboard
// could not be had.
bool PutTextOnClipboard(const std::u16string& text);

// WM_GETTEXT of any window, in any process (the system copies the text).
std::u16string ReadWindowText(HWND window);
// The text with the model's line breaks: notepad's "\r\n" and WordPad's
// "\r" each become "\n".
std::u16string WithModelLineBreaks(const std::u16string& raw);

// A round trip through window's thread: returns once it has handled a sent
// message, that is, once it has come back to retrieve messages.
bool PingWindow(HWND window);
// Returns once window's thread has retrieved at least count messages that
// were queued before the call (or emptied its queue): a sent message is
// handled when the thread asks for its next message, and that call then
// hands out one queued message, so count + 1 round trips suffice.
void DrainQueued(HWND window, int count);

// Wine's notepad, with its Edit child.
struct Notepad {
  AppProcess app;
  HWND edit = nullptr;

  bool Start(DWORD timeout_ms);
  std::u16string Text() const;  // with "\r\n" turned into "\n"
  // Types c into notepad and into the editor model: presses its key, then
  // waits until notepad shows the model's text or, after a key that changes
  // nothing in the model, until notepad has handled it. False when no key
  // types c.
  bool Type(char c, varnex::Typist& model, DWORD timeout_ms) const;
  // Empties the text and marks it unmodified, so that closing asks nothing.
  void Discard() const;
  bool Close(DWORD timeout_ms);
};

// Wine's WordPad, with its RichEdit child (class RichEdit20W).
struct WordPad {
  AppProcess app;
  HWND edit = nullptr;

  bool Start(DWORD timeout_ms);
  std::u16string Text() const;  // paragraph ends ("\r" or "\r\n") as "\n"
  bool Type(char c, varnex::Typist& model, DWORD timeout_ms) const;  // as Notepad::Type
  void Discard() const;
  bool Close(DWORD timeout_ms);
};

// The marker key that tests press to know that the recording target has
// retrieved everything before it: an unassigned virtual key, which types
// nothing and leaves the syllable alone (a function key would end it).
inline constexpr WORD kMarkerVirtualKey = 0x97;

// The rules by which varnex-target.exe keeps its text: those of real
// editors, by the message they erase on (see tests/wine/target_app.cpp).
enum class EditorRule { CharErasing, KeyErasing, Scintilla };
const char* NameOf(EditorRule rule);

// The project's recording application varnex-target.exe (beside the test
// executable), which records every WM_CHAR that reaches its window and keeps
// its text by one of the editor rules.
struct RecordingTarget {
  struct CharRecord {
    uint32_t unit;  // the character (wParam)
    uint32_t data;  // the second parameter
    bool operator==(const CharRecord&) const = default;
  };

  AppProcess app;
  HWND text = nullptr;  // readout child: the text as an edit control shows it
  HWND log = nullptr;   // readout child: every WM_CHAR
  UINT count_message = RegisterWindowMessageW(L"VarnexTargetCount");
  UINT sleep_message = RegisterWindowMessageW(L"VarnexTargetSleep");
  LRESULT markers = 0;

  // Starts it with that rule and puts it in front.
  bool Start(DWORD timeout_ms, EditorRule rule = EditorRule::CharErasing);
  // Marker key-downs (0), left-button presses (1), WM_CHARs (2) received so far.
  LRESULT Count(WPARAM what) const;
  // How often File > Open of its menu bar ran.
  LRESULT OpenCommands() const { return Count(4); }
  // Makes its thread sleep for milliseconds before it retrieves its next
  // message (a busy application); returns at once.
  void Pause(DWORD milliseconds) const;
  // Presses the marker key and waits until the target has retrieved it,
  // and so everything queued before it.
  bool Settle(DWORD timeout_ms);
  std::u16string Text() const { return ReadWindowText(text); }
  std::vector<CharRecord> Log() const;
  bool Close(DWORD timeout_ms) { return CloseApp(&app, timeout_ms); }
};

// The second parameter of the WM_CHAR 8 of the hook's Backspace presses.
inline constexpr uint32_t kErasureCharacterData = 0xE0001 | (1u << 26);

// Presses the key that types c in the editor model and appends to *expected
// what the recording target then records: the WM_CHAR 8 of each of the
// translated key's erasures and its units (nothing when it types nothing),
// or the key's own character when it reaches the application untranslated.
// Returns the key; empty when no key types c.
std::optional<varnex::KeyStroke> PressInModel(varnex::Typist& model, char c,
                                              std::vector<RecordingTarget::CharRecord>* expected);

// The same for a key stroke given as it is; label names it in the model, and
// its first character is what the application receives when the key passes.
void PressInModel(varnex::Typist& model, const varnex::KeyStroke& stroke, const std::string& label,
                  std::vector<RecordingTarget::CharRecord>* expected);

// A key that reaches the application untranslated whatever the mode (Control
// or Alt with a key, a key of the keypad), given by its key-down, pressed in
// the model: *expected gets the erasures in front of it, then passed, what
// the key itself gives the application (nothing when its unit is 0).
void PressPassingKeyInModel(varnex::Typist& model, const varnex::KeyEvent& down,
                            const RecordingTarget::CharRecord& passed,
                            std::vector<RecordingTarget::CharRecord>* expected);

// "uuuu:data" for each record, space separated: a failing comparison of two
// logs then shows the characters and their key data.
std::string Describe(const std::vector<RecordingTarget::CharRecord>& records);

// The scan code of a virtual key under the current keyboard layout.
UINT ScanOf(WORD virtual_key);

// Runs its action when the scope ends, also when an assertion leaves early:
// the next test must find the light off and the applications gone.
class AtExit {
 public:
  explicit AtExit(std::function<void()> action) : action_(std::move(action)) {}
  ~AtExit() { action_(); }
  AtExit(const AtExit&) = delete;
  AtExit& operator=(const AtExit&) = delete;

 private:
  std::function<void()> action_;
};

// Varnex.dll loaded from a path and its seven exports looked up by name, so
// that a test names the copy it drives (the installer's typing test drives
// the installed one).
struct HookLibrary {
  HMODULE module = nullptr;
  int32_t (*InstallMsgHook)() = nullptr;
  int32_t (*ReleaseMsgHook)() = nullptr;
  int32_t (*ByPass)() = nullptr;
  void (*SetKbdTypeNumber)(int32_t) = nullptr;
  void (*SetActivationKey)(int32_t) = nullptr;
  varnex::Composer* XConvertToACIP = nullptr;
  varnex::Composer* XConvertToJOLA = nullptr;

  // False unless the library loads and all seven exports are found.
  bool Load(const std::wstring& path);

  void SetKbdType(varnex::KeyboardType type) const { SetKbdTypeNumber(varnex::StoredNumber(type)); }
};

// Presses the activation key in the foreground application until the hook
// reports bypass flag want (0 = Tibetan input on), reading it with by_pass.
bool SwitchTibetanInput(WORD activation_key, int32_t (*by_pass)(), int32_t want, DWORD timeout_ms);
