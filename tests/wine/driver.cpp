/*
 * Drives real programs from outside for the tests: it starts them, finds their windows, injects
 * keys and clicks as system input and reads their text back through messages with a timeout.
 * Injected input goes to whatever window is in the foreground, so an editor is started and brought
 * to the front before typing, and closed at the end even if its start failed halfway. Injection
 * returns before the program has acted, so each step is followed by polling for a result or by
 * round trips to the window. The same keys are pressed in the Typist model, which yields the
 * expected text or the expected character records. The presses of lock keys are counted for the
 * whole process.
 */
#include "tests/wine/driver.h"

#include <algorithm>
#include <cstdio>

namespace {

// Presses injected by PressLockKey since this process started, by virtual key. Only the parity
// matters, and a lock key pressed by other means is not in it.
int lock_presses[256];

void SendInputs(INPUT* inputs, UINT count) {
  SendInput(count, inputs, sizeof(INPUT));
}

// The virtual key decides which key it is, since KEYEVENTF_SCANCODE is not set. The scan code is
// filled in because it reaches the application in the character's data, where ExpectPress looks
// for it.
INPUT KeyInput(WORD virtual_key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtual_key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  return input;
}

// Carries the question into the EnumWindows callback and the answer out. A null class_name accepts
// a window of whatever class, and found stays null when nothing matches.
struct WindowSearch {
  DWORD pid;
  const wchar_t* class_name;
  HWND found;
};

// TRUE goes on to the next window and FALSE ends the enumeration, so the first match wins. Hidden
// windows are passed over, which makes a caller that polls wait until the window is shown.
BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search->pid || !IsWindowVisible(window)) return TRUE;
  if (search->class_name != nullptr) {
    wchar_t name[128];
    if (GetClassNameW(window, name, 128) == 0 || lstrcmpiW(name, search->class_name) != 0) {
      return TRUE;
    }
  }
  search->found = window;
  return FALSE;
}

}  // namespace

std::wstring ExeDirectory() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring directory(path, length);
  // The last separator is kept so that a file name can be appended directly: "C:\t\a.exe" gives
  // "C:\t\". Without a separator npos + 1 wraps to 0 and the result is empty.
  return directory.substr(0, directory.find_last_of(L"\\/") + 1);
}

// Sleeps between the checks and pumps no messages, so a condition that depends on this thread
// handling its own messages would not come true here.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
    // 32. The condition gets one last check, as it may have come true during the final sleep.
    if (GetTickCount() - start > timeout_ms) return condition();
    Sleep(5);
  }
}

HWND FindProcessWindow(DWORD pid, const wchar_t* class_name) {
  WindowSearch search{pid, class_name, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool StartProcess(const std::wstring& command_line, PROCESS_INFORMATION* process, HANDLE output) {
  // CreateProcessW may write into the command line it is given, so it gets a copy of its own.
  std::wstring command = command_line;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (output != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
  }
  *process = PROCESS_INFORMATION{};
  // Handles are inherited only when there is an output to pass on; otherwise the child would also
  // receive unrelated inheritable handles of the test.
  return CreateProcessW(nullptr, command.data(), nullptr, nullptr, output != nullptr ? TRUE : FALSE,
                        0, nullptr, nullptr, &startup, process) != 0;
}

// Returns true when the process is gone within timeout_ms, whether it ended by itself or was
// terminated here. The structure is cleared, so a second call finds a null handle and does
// nothing.
bool EndProcess(PROCESS_INFORMATION* process, DWORD timeout_ms) {
  if (process->hProcess == nullptr) return true;
  if (WaitForSingleObject(process->hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process->hProcess, 9);
  }
  const bool ended = WaitForSingleObject(process->hProcess, timeout_ms) == WAIT_OBJECT_0;
  CloseHandle(process->hProcess);
  if (process->hThread != nullptr) CloseHandle(process->hThread);
  *process = PROCESS_INFORMATION{};
  return ended;
}

// With running null, reads until the child closes its output and then disposes of the process.
// With running given, returns once a line end has been read and hands over the process, which the
// caller must end with EndProcess.
std::wstring RunAndRead(const std::wstring& command_line, PROCESS_INFORMATION* running) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return L"";
  // Only the write end is meant for the child; the read end stays private to this process.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  PROCESS_INFORMATION process{};
  const bool started = StartProcess(command_line, &process, write_end);
  CloseHandle(write_end);  // the child holds the only write end: EOF when it ends
  std::wstring output;
  if (started) {
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      for (DWORD i = 0; i < got; ++i) {
        // Bytes are widened one by one, without a code page, so this suits ASCII output. Dropping
        // the carriage return turns "a\r\n" into "a\n".
        if (buffer[i] != '\r') output.push_back(static_cast<wchar_t>(buffer[i]));
      }
      // The whole chunk has been appended by now, so the result may hold the start of further
      // lines after the first.
      if (running != nullptr && output.find(L'\n') != std::wstring::npos) break;
    }
  }
  CloseHandle(read_end);
  if (running != nullptr) {
    *running = process;
  } else {
    // The child may close its output shortly before it exits, so it gets ten seconds to finish
    // before EndProcess terminates it.
    if (started) WaitForSingleObject(process.hProcess, 10000);
    EndProcess(&process, 0);
  }
  return output;
}

// When the process starts but its window does not appear in time, the result is false and app
// still owns the process handle, so CloseApp is needed then too. If the process cannot be started,
// app is left as it was.
bool StartApp(const std::wstring& command_line, const wchar_t* class_name, DWORD timeout_ms,
              AppProcess* app) {
  PROCESS_INFORMATION info{};
  if (!StartProcess(command_line, &info)) return false;
  CloseHandle(info.hThread);
  app->process = info.hProcess;
  app->pid = info.dwProcessId;
  app->window = nullptr;
  return WaitUntil(
      [&] {
        app->window = FindProcessWindow(app->pid, class_name);
        return app->window != nullptr;
      },
      timeout_ms);
}

// True means that the program closed by itself, or that there was none. A program that had to be
// terminated gives false, so that a test can report it.
bool CloseApp(AppProcess* app, DWORD timeout_ms) {
  if (app->process == nullptr) return true;
  bool closed = false;
  // Each attempt gets half the time, 2500 ms of 5000. The second repeats the request, and goes to
  // another visible window of the process if the first window is gone.
  for (int attempt = 0; attempt < 2 && !closed; ++attempt) {
    HWND window = app->window;
    if (window == nullptr || !IsWindow(window)) window = FindProcessWindow(app->pid, nullptr);
    if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
    closed = WaitForSingleObject(app->process, timeout_ms / 2) == WAIT_OBJECT_0;
  }
  if (!closed) {
    TerminateProcess(app->process, 1);
    WaitForSingleObject(app->process, timeout_ms);
  }
  CloseHandle(app->process);
  *app = AppProcess{};
  return closed;
}

bool BringToForeground(HWND window, DWORD timeout_ms) {
  return WaitUntil(
      [&] {
        if (GetForegroundWindow() == window) return true;
        // The system may refuse the change of foreground window, so it is asked for again at each
        // poll until it takes effect.
        SetForegroundWindow(window);
        return GetForegroundWindow() == window;
      },
      timeout_ms);
}

void SendKey(WORD virtual_key, bool down) {
  INPUT input = KeyInput(virtual_key, down);
  SendInputs(&input, 1);
}

// Modifiers go down before the key and up after it in reverse order: Control+V becomes Control
// down, V down, V up, Control up.
void AppendKeyPress(const InjectedKey& key, std::vector<INPUT>* inputs) {
  if (key.alt) inputs->push_back(KeyInput(VK_MENU, true));
  if (key.control) inputs->push_back(KeyInput(VK_CONTROL, true));
  if (key.shift) inputs->push_back(KeyInput(VK_SHIFT, true));
  for (bool down : {true, false}) {
    INPUT input = KeyInput(key.virtual_key, down);
    // Both the down and the up event need the flag; it tells the arrow keys and Home from their
    // twins on the numeric pad, which share their virtual keys.
    if (key.extended) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    inputs->push_back(input);
  }
  if (key.shift) inputs->push_back(KeyInput(VK_SHIFT, false));
  if (key.control) inputs->push_back(KeyInput(VK_CONTROL, false));
  if (key.alt) inputs->push_back(KeyInput(VK_MENU, false));
}

// The complete press goes in with one call, so other input cannot come between the modifiers and
// the key. The caller supplies the way of waiting in processed, because SendInput does not wait
// for the application.
void PressKey(const InjectedKey& key, const std::function<void()>& processed) {
  std::vector<INPUT> inputs;
  AppendKeyPress(key, &inputs);
  SendInputs(inputs.data(), static_cast<UINT>(inputs.size()));
  processed();
}

void PressLockKey(WORD virtual_key) {
  INPUT press[2] = {KeyInput(virtual_key, true), KeyInput(virtual_key, false)};
  SendInputs(press, 2);
  ++lock_presses[virtual_key & 0xFF];
}

// Takes the light as off when this process started: after three presses it counts as on. The real
// state of the light is not asked for.
bool LockLightCounted(WORD virtual_key) {
  return lock_presses[virtual_key & 0xFF] % 2 == 1;
}

// Absolute mouse coordinates run from 0 to 65535 across the primary screen: on a screen 1024 wide,
// x = 512 becomes 512 * 65535 / 1023 = 32799. The two button events carry no position and act
// where the move has left the pointer.
void AppendClick(HWND window, POINT point, std::vector<INPUT>* inputs) {
  ClientToScreen(window, &point);
  const int width = std::max(GetSystemMetrics(SM_CXSCREEN) - 1, 1);
  const int height = std::max(GetSystemMetrics(SM_CYSCREEN) - 1, 1);
  INPUT click[3] = {};
  for (INPUT& input : click) input.type = INPUT_MOUSE;
  click[0].mi.dx = point.x * 65535 / width;
  click[0].mi.dy = point.y * 65535 / height;
  click[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  inputs->insert(inputs->end(), click, click + 3);
}

// GetFocus sees only the calling thread's focus, so the window's own thread is asked about. Null
// means either no focus or a failed query.
HWND FocusOfThread(HWND window) {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui)) return nullptr;
  return gui.hwndFocus;
}

void ClickInWindow(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  std::vector<INPUT> inputs;
  AppendClick(window, {(client.left + client.right) / 2, (client.top + client.bottom) / 2},
              &inputs);
  SendInputs(inputs.data(), static_cast<UINT>(inputs.size()));
}

std::u16string ReadWindowText(HWND window) {
  DWORD_PTR length = 0;
  // An empty result can therefore also mean that the window did not answer in time.
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) {
    return u"";
  }
  // One unit more than the length, for the terminator that WM_GETTEXT writes; the resize below
  // takes it off again.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 2000, &copied);
  text.resize(std::min<size_t>(copied, length));
  return std::u16string(text.begin(), text.end());
}

bool PingWindow(HWND window) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) != 0;
}

// Makes count + 1 round trips, so 3 means four pings. One would show little: a sent message is
// served ahead of the posted messages and input still waiting, so several are needed to let the
// thread come back to its queue in between.
void DrainQueued(HWND window, int count) {
  for (int i = 0; i <= count; ++i) PingWindow(window);
}

namespace {

// Notepad's and WordPad's edit controls: emptied and marked unmodified, so
// that closing the application asks nothing.
void DiscardEditorText(HWND edit) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""), SMTO_ABORTIFHUNG, 2000,
                      &result);
  // The flag is cleared after the text, so that emptying the control cannot leave it marked as
  // modified.
  SendMessageTimeoutW(edit, EM_SETMODIFY, FALSE, 0, SMTO_ABORTIFHUNG, 2000, &result);
}

bool CloseEditor(AppProcess* app, HWND* edit, DWORD timeout_ms) {
  if (*edit != nullptr) DiscardEditorText(*edit);
  *edit = nullptr;
  return CloseApp(app, timeout_ms);
}

}  // namespace

bool Notepad::Start(DWORD timeout_ms) {
  if (!StartApp(L"notepad.exe", L"Notepad", timeout_ms, &app)) return false;
  // A false result here leaves Notepad running, with its handle in app, until Close.
  edit = FindWindowExW(app.window, nullptr, L"Edit", nullptr);
  return edit != nullptr;
}

namespace {

// Editor::Type for either editor: the key press, then the wait for its text.
bool TypeAndWait(HWND edit, const std::function<std::u16string()>& text, char c,
                 varnex::Typist& model, DWORD timeout_ms) {
  // False means only that no key types c. A text that fails to arrive within the timeout still
  // gives true, and the caller finds the difference by comparing the editor with the model.
  const std::optional<varnex::KeyStroke> stroke =
      varnex::KeyForCharacter(static_cast<unsigned char>(c));
  if (!stroke) return false;
  // A copy, because the press changes the model's text in place; after refers to that same text
  // once it has changed.
  const std::u16string before = model.host().text;
  model.Press(*stroke, std::string(1, c));
  const std::u16string& after = model.host().text;
  // A key that leaves the text as it was may still erase and retype: each
  // erasure is a Backspace press of three messages and the echo of its
  // key-down, each unit one message. An editor also takes sent messages in
  // its own nested peeks, so the round trips are a floor, and a pause more
  // lets it finish.
  const int messages =
      static_cast<int>(4 * model.host().last_count + model.host().last_output.size()) + 3;
  // For one erasure and two units typed, messages is 4 * 1 + 2 + 3 = 9. Where the text changes,
  // polling for the new text is enough; where it does not, equal text would prove nothing, since
  // it also holds before the key is handled.
  PressKey({static_cast<WORD>(stroke->virtual_key), stroke->shift, false}, [&] {
    if (after != before) {
      WaitUntil([&] { return text() == after; }, timeout_ms);
    } else {
      DrainQueued(edit, messages);
      Sleep(50);
      DrainQueued(edit, 3);
    }
  });
  return true;
}

}  // namespace

bool Notepad::Type(char c, varnex::Typist& model, DWORD timeout_ms) const {
  return TypeAndWait(
      edit, [&] { return Text(); }, c, model, timeout_ms);
}

bool WordPad::Type(char c, varnex::Typist& model, DWORD timeout_ms) const {
  return TypeAndWait(
      edit, [&] { return Text(); }, c, model, timeout_ms);
}

std::u16string Notepad::Text() const {
  std::u16string raw = ReadWindowText(edit), text;
  for (size_t i = 0; i < raw.size(); ++i) {
    // Only the carriage return of a pair is dropped: "a\r\nb" becomes "a\nb", while a lone one
    // stays visible as a difference from the model.
    if (raw[i] == u'\r' && i + 1 < raw.size() && raw[i + 1] == u'\n') continue;
    text.push_back(raw[i]);
  }
  return text;
}

void Notepad::Discard() const {
  DiscardEditorText(edit);
}

bool Notepad::Close(DWORD timeout_ms) {
  return CloseEditor(&app, &edit, timeout_ms);
}

bool WordPad::Start(DWORD timeout_ms) {
  // %ProgramFiles% is that of this program's bitness: a 32-bit program
  // starts the 32-bit WordPad from Program Files (x86).
  wchar_t command[MAX_PATH];
  ExpandEnvironmentStringsW(L"\"%ProgramFiles%\\Windows NT\\Accessories\\wordpad.exe\"", command,
                            MAX_PATH);
  if (!StartApp(command, nullptr, timeout_ms, &app)) return false;
  // The main window can be visible before its edit control exists, so the control is polled for as
  // well.
  WaitUntil(
      [&] {
        edit = FindWindowExW(app.window, nullptr, L"RichEdit20W", nullptr);
        return edit != nullptr;
      },
      timeout_ms);
  return edit != nullptr;
}

// A pair and a lone carriage return both become one line feed: "a\r\nb\rc" gives "a\nb\nc".
std::u16string WithModelLineBreaks(const std::u16string& raw) {
  std::u16string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == u'\r') {
      text.push_back(u'\n');
      if (i + 1 < raw.size() && raw[i + 1] == u'\n') ++i;
    } else {
      text.push_back(raw[i]);
    }
  }
  return text;
}

std::u16string WordPad::Text() const {
  return WithModelLineBreaks(ReadWindowText(edit));
}

void WordPad::Discard() const {
  DiscardEditorText(edit);
}

bool WordPad::Close(DWORD timeout_ms) {
  return CloseEditor(&app, &edit, timeout_ms);
}

// RecordingTarget::Start passes these names to varnex-target.exe on its command line, so they are
// more than labels for messages.
const char* NameOf(EditorRule rule) {
  switch (rule) {
    case EditorRule::CharErasing:
      return "char-erasing";
    case EditorRule::KeyErasing:
      return "key-erasing";
    case EditorRule::Scintilla:
      return "scintilla";
  }
  return "";
}

bool RecordingTarget::Start(DWORD timeout_ms, EditorRule rule) {
  // Indexed by the numeric value of the rule, so the order must follow the enumerators of
  // EditorRule.
  static const wchar_t* const kClasses[] = {L"VarnexTarget", L"VarnexKeyErasingEditor",
                                            L"VarnexScintillaEditor"};
  const char* name = NameOf(rule);
  const std::wstring argument(name, name + std::char_traits<char>::length(name));
  if (!StartApp(L"\"" + ExeDirectory() + L"varnex-target.exe\" " + argument,
                kClasses[static_cast<int>(rule)], timeout_ms, &app)) {
    return false;
  }
  text = FindWindowExW(app.window, nullptr, L"VarnexTargetReadout", L"text");
  log = FindWindowExW(app.window, nullptr, L"VarnexTargetReadout", L"log");
  return text != nullptr && log != nullptr && BringToForeground(app.window, timeout_ms);
}

// Zero is also the answer when the target does not reply in time.
LRESULT RecordingTarget::Count(WPARAM what) const {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(app.window, count_message, what, 0, SMTO_ABORTIFHUNG, 2000, &result);
  return static_cast<LRESULT>(result);
}

// The marker key enters the input queue behind the keys sent before it, so once the target has
// counted it, those have been retrieved. The comparison is for equality with a running total, so
// marker presses sent outside this method would upset it.
bool RecordingTarget::Settle(DWORD timeout_ms) {
  SendKey(kMarkerVirtualKey, true);
  SendKey(kMarkerVirtualKey, false);
  ++markers;
  return WaitUntil([&] { return Count(0) == markers; }, timeout_ms);
}

// Posted rather than sent, so the caller goes on at once.
void RecordingTarget::Pause(DWORD milliseconds) const {
  PostMessageW(app.window, sleep_message, milliseconds, 0);
}

std::vector<RecordingTarget::CharRecord> RecordingTarget::Log() const {
  std::vector<CharRecord> records;
  const std::u16string raw = ReadWindowText(log);
  const std::string ascii(raw.begin(), raw.end());
  unsigned unit = 0, data = 0;
  int used = 0;
  // Reads the form that Describe writes: "0f42:1 0008:1" gives {0x0F42, 1} and {8, 1}. %n stores
  // the length just read without adding to the return value, so 2 means a complete record; the end
  // of the text or a malformed entry stops the loop.
  for (const char* p = ascii.c_str(); std::sscanf(p, " %x:%x%n", &unit, &data, &used) == 2;
       p += used) {
    records.push_back({unit, data});
  }
  return records;
}

bool HookLibrary::Load(const std::wstring& path) {
  module = LoadLibraryW(path.c_str());
  if (module == nullptr) return false;
  // The cast takes its type from the member it fills, so nothing checks the exported function
  // against that declaration: a changed signature in the library must be changed in the member as
  // well.
  auto find = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
        reinterpret_cast<void*>(GetProcAddress(module, name)));
    return function != nullptr;
  };
  // Stops at the first missing export, leaving the later pointers unset by this call and the
  // module loaded.
  return find(InstallMsgHook, "InstallMsgHook") && find(ReleaseMsgHook, "ReleaseMsgHook") &&
         find(ByPass, "ByPass") && find(SetKbdTypeNumber, "SetKbdType") &&
         find(SetActivationKey, "SetActivationKey") && find(XConvertToACIP, "XConvertToACIP") &&
         find(XConvertToJOLA, "XConvertToJOLA");
}

// Asks the hook for its state instead of trusting the lock light; want is 0 for Tibetan input on
// and 1 for off. Nothing is pressed when the state is already right, and a failure can take twice
// timeout_ms.
bool SwitchTibetanInput(WORD activation_key, int32_t (*by_pass)(), int32_t want, DWORD timeout_ms) {
  // The first press normally does it; a second one covers a light that was
  // already in the other state when this process started counting.
  for (int press = 0; press < 2; ++press) {
    if (by_pass() == want) return true;
    PressLockKey(activation_key);
    if (WaitUntil([&] { return by_pass() == want; }, timeout_ms)) return true;
  }
  return by_pass() == want;
}

namespace {

// The records of a press that the model has just typed; unit is what the
// application receives when the key passes untranslated. A key that passes
// may have erasures in front of it (a syllable that ends without its pending
// mark): the key-down comes after them, and its character with it.
void ExpectPress(const varnex::EditorModel& host, int sends_before, int erasures_before,
                 uint32_t unit, UINT scan, std::vector<RecordingTarget::CharRecord>* expected) {
  // A changed send count means that the key was translated: the application gets the erasures and
  // then the new units, and not the key's own character. One erasure and the output U+0F90 give a
  // record of unit 8 followed by {0x0F90, 1}.
  if (host.send_calls != sends_before) {
    for (uint32_t i = 0; i < host.last_count; ++i) expected->push_back({8, kErasureCharacterData});
    for (char16_t typed : host.last_output) expected->push_back({typed, 1});
    return;
  }
  if (host.erase_before_calls != erasures_before) {
    for (uint32_t i = 0; i < host.last_erased_before; ++i) {
      expected->push_back({8, kErasureCharacterData});
    }
  }
  // The data of a real WM_CHAR has the repeat count in its low word and the scan code from bit 16
  // up: scan code 0x1E gives 0x1E0001.
  expected->push_back({unit, 1 | (scan << 16)});
}

}  // namespace

std::optional<varnex::KeyStroke> PressInModel(varnex::Typist& model, char c,
                                              std::vector<RecordingTarget::CharRecord>* expected) {
  const std::optional<varnex::KeyStroke> stroke =
      varnex::KeyForCharacter(static_cast<unsigned char>(c));
  if (!stroke) return stroke;
  // Both counters are read before the press, because ExpectPress recognises what the key did by
  // which of them has moved.
  const int sends = model.host().send_calls;
  const int erasures = model.host().erase_before_calls;
  model.Press(*stroke, std::string(1, c));
  // Enter arrives as carriage return, 13, although the steps of a test write it as "\n", which is
  // 10.
  const uint32_t unit = stroke->virtual_key == VK_RETURN ? 13 : static_cast<uint32_t>(c);
  ExpectPress(model.host(), sends, erasures, unit, ScanOf(static_cast<WORD>(stroke->virtual_key)),
              expected);
  return stroke;
}

void PressInModel(varnex::Typist& model, const varnex::KeyStroke& stroke, const std::string& label,
                  std::vector<RecordingTarget::CharRecord>* expected) {
  const int sends = model.host().send_calls;
  const int erasures = model.host().erase_before_calls;
  model.Press(stroke, label);
  // The first character of label is taken as the unit the application receives if the key passes,
  // so label must begin with that character. The records are appended, so several presses can be
  // gathered in one list.
  ExpectPress(model.host(), sends, erasures, static_cast<unsigned char>(label[0]), stroke.scan_code,
              expected);
}

// For a key that the model lets through: the erasures it causes come first, then its own record. A
// passed unit of 0 stands for a key that sends no character and adds no record.
void PressPassingKeyInModel(varnex::Typist& model, const varnex::KeyEvent& down,
                            const RecordingTarget::CharRecord& passed,
                            std::vector<RecordingTarget::CharRecord>* expected) {
  const varnex::TraceStep step = model.PressPassingKey(down, "passing key");
  for (uint32_t i = 0; i < step.backspaces; ++i) expected->push_back({8, kErasureCharacterData});
  if (passed.unit != 0) expected->push_back(passed);
}

void ClickChartButton(HWND chart, int button_id) {
  HWND button = GetDlgItem(chart, button_id);
  RECT rect = {};
  GetClientRect(button, &rect);
  POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ClientToScreen(button, &centre);
  // Every event carries the point: under Wine a move alone is sometimes
  // undone by the X server's report of the pointer, and the button then
  // goes down where the mouse was before.
  const int width = std::max(GetSystemMetrics(SM_CXSCREEN) - 1, 1);
  const int height = std::max(GetSystemMetrics(SM_CYSCREEN) - 1, 1);
  INPUT click[3] = {};
  for (INPUT& input : click) {
    input.type = INPUT_MOUSE;
    input.mi.dx = centre.x * 65535 / width;
    input.mi.dy = centre.y * 65535 / height;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  }
  // The move goes first and alone, so that the pointer can be seen to arrive before the button
  // goes down. If it is not reported at exactly this point within a second, the click is sent all
  // the same.
  SendInput(1, &click[0], sizeof(INPUT));
  WaitUntil(
      [&] {
        POINT cursor = {};
        GetCursorPos(&cursor);
        return cursor.x == centre.x && cursor.y == centre.y;
      },
      1000);
  // Added to the move flags set above, so that the press and the release still carry the point.
  click[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
  click[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
  SendInput(2, &click[1], sizeof(INPUT));
}

bool PutTextOnClipboard(const std::u16string& text) {
  // Fails while another window has the clipboard open.
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  // The clipboard requires movable memory; the extra unit holds the terminating zero.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  bool placed = false;
  if (memory != nullptr) {
    auto* units = static_cast<char16_t*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), units);
    units[text.size()] = 0;
    GlobalUnlock(memory);
    placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    // Once SetClipboardData succeeds the system owns the memory and it must not be freed here;
    // after a failure it is still ours.
    if (!placed) GlobalFree(memory);
  }
  CloseClipboard();
  return placed;
}

std::string Describe(const std::vector<RecordingTarget::CharRecord>& records) {
  std::string text;
  // Large enough for the longest entry: a space, eight hex digits, a colon, eight more digits and
  // the terminator make 19.
  char entry[24];
  for (const RecordingTarget::CharRecord& r : records) {
    std::snprintf(entry, sizeof entry, "%s%04x:%x", text.empty() ? "" : " ", r.unit, r.data);
    text += entry;
  }
  return text;
}

// The same mapping as in KeyInput, so the model and the expected records use the scan codes that
// the injected keys carry.
UINT ScanOf(WORD virtual_key) {
  return MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC);
}
