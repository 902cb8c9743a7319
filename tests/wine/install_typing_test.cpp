// Run by install_test.sh while the installed Varnel.exe is running: its hook,
// not one of this test's, must turn keys typed into notepad into Tibetan.
// VARNEX_INSTALL_DIR names the install folder (a Windows path); the
// installed Varnex.dll is loaded from there only to read the bypass flag
// that the manager's hook keeps in the library's shared state.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <cstdio>
#include <string>

#include "tests/wine/driver.h"
#include "tools/typist.h"

using namespace varnex;

namespace {

constexpr DWORD kTimeoutMs = 5000;

std::wstring InstallDir() {
  wchar_t dir[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"VARNEX_INSTALL_DIR", dir, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(dir, length) : std::wstring();
}

// Whether process pid has loaded a module of this name (the hook's library
// is loaded into a process the first time its hook runs there).
bool HasModule(DWORD pid, const wchar_t* name) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (process == nullptr) return false;
  HMODULE modules[512];
  DWORD bytes = 0;
  bool found = false;
  if (K32EnumProcessModules(process, modules, sizeof modules, &bytes)) {
    for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512 && !found; ++i) {
      wchar_t base[MAX_PATH];
      found = K32GetModuleBaseNameW(process, modules[i], base, MAX_PATH) > 0 &&
              lstrcmpiW(base, name) == 0;
    }
  }
  CloseHandle(process);
  return found;
}

// Where keys go at this moment, for a failure's message: the foreground
// window and its process, whether an ordinary key reaches notepad, and
// whether the hook has run there.
std::string WhereKeysGo(const Notepad& notepad) {
  const HWND foreground = GetForegroundWindow();
  wchar_t title[128] = {}, window_class[64] = {};
  GetWindowTextW(foreground, title, 128);
  GetClassNameW(foreground, window_class, 64);
  DWORD pid = 0;
  GetWindowThreadProcessId(foreground, &pid);
  const std::u16string before = notepad.Text();
  SendKey('X', true);
  SendKey('X', false);
  const bool typed = WaitUntil([&] { return notepad.Text() != before; }, 2000);
  char text[512];
  std::snprintf(text, sizeof text,
                "foreground %p class %ls title \"%ls\" pid %lu (notepad %lu); an X key %s "
                "notepad, which %s Varnex.dll",
                static_cast<void*>(foreground), window_class, title, pid, notepad.app.pid,
                typed ? "reached" : "did not reach",
                HasModule(notepad.app.pid, L"Varnex.dll") ? "has loaded" : "has not loaded");
  return text;
}

TEST(InstalledKeyboard, TypesTibetanIntoNotepad) {
  const std::wstring dir = InstallDir();
  ASSERT_FALSE(dir.empty()) << "VARNEX_INSTALL_DIR is not set";
  HookLibrary hook;
  ASSERT_TRUE(hook.Load(dir + L"\\Varnex.dll"));

  Notepad notepad;
  ASSERT_TRUE(notepad.Start(kTimeoutMs));
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  // A fresh install starts with the JOLA layout and Scroll Lock.
  if (!SwitchTibetanInput(VK_SCROLL, hook.ByPass, 0, kTimeoutMs)) {
    // Seen once in CI and in none of about 140 runs since: the two presses
    // changed nothing. Say where keys went, then try once more with notepad
    // brought to the front again.
    const std::string where = WhereKeysGo(notepad);
    std::fprintf(stderr, "the activation key switched nothing: %s\n", where.c_str());
    notepad.Discard();
    ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
    ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, hook.ByPass, 0, kTimeoutMs))
        << where << "; again: " << WhereKeysGo(notepad);
  }

  const std::string keys = "bk. Sis bde legs/";
  Typist model(KeyboardType::Jola);
  for (char c : keys) ASSERT_TRUE(notepad.Type(c, model, kTimeoutMs)) << c;
  // བཀྲ་ཤིས་བདེ་ལེགས།
  const std::u16string expected =
      u"\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66\u0F0B\u0F56\u0F51\u0F7A\u0F0B\u0F63\u0F7A"
      u"\u0F42\u0F66\u0F0D";
  EXPECT_EQ(FormatCodePoints(notepad.Text()), FormatCodePoints(expected));

  // Back to ordinary typing, as the manager found it.
  EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook.ByPass, 1, kTimeoutMs));
  EXPECT_TRUE(notepad.Close(kTimeoutMs));
}

}  // namespace
