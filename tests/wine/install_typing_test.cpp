// Run by install_test.sh while the installed Varnel.exe is running: its hook,
// not one of this test's, must turn keys typed into notepad into Tibetan.
// VARNEX_INSTALL_DIR names the install folder (a Windows path); the
// installed Varnex.dll is loaded from there only to read the bypass flag
// that the manager's hook keeps in the library's shared state.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/wine/driver.h"
#include "tools/typist.h"

using namespace varnex;

namespace {

constexpr DWORD kTimeoutMs = 5000;
constexpr int32_t kJola = 0;

std::wstring InstallDir() {
  wchar_t dir[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"VARNEX_INSTALL_DIR", dir, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(dir, length) : std::wstring();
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
  ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, hook.ByPass, 0, kTimeoutMs));

  const std::string keys = "bk. Sis bde legs/";
  Typist model(kJola);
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
