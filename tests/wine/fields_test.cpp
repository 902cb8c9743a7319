// Fields that do not take everything typed into them, made of Wine's own
// Edit control (varnex-fields.exe): inline autocompletion that selects the
// suggested rest of a word, digits only, a length limit, a program's own
// filter. Before it erases, the hook asks the field where its caret and
// selection are: a selection made by the program is deleted first, and a
// field that shows fewer units than were typed keeps what it took. Each
// case beside its control: the same keys in the plain field, or with
// Tibetan input off. In the 32-bit build with Varnex32.dll in a 32-bit
// program.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/wine/driver.h"
#include "tests/wine/helper_driver.h"
#include "tools/typist.h"

using namespace varnex;

namespace {

constexpr DWORD kTimeoutMs = 5000;
constexpr int kPlainId = 1, kSuggestingId = 2, kNumericId = 3, kLimitedId = 4, kFilteringId = 5;

class Fields : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(hook_.Load(ExeDirectory() + kHookLibraryFile));
    ASSERT_TRUE(suite_hook_.Install(hook_));
  }
  static void TearDownTestSuite() { EXPECT_TRUE(suite_hook_.Release()); }

  void SetUp() override {
    hook_.SetActivationKey(0);
    ASSERT_TRUE(StartApp(L"\"" + ExeDirectory() + L"varnex-fields.exe\"", L"VarnexFields",
                         kTimeoutMs, &app_));
  }
  void TearDown() override {
    EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 1, kTimeoutMs));
    EXPECT_TRUE(CloseApp(&app_, kTimeoutMs));
  }

  // Types keys ("\b" Backspace) into field id holding initial, with Tibetan
  // input on (bypass 0) or off, and returns what the field then holds before
  // its selection (an inline suggestion still on offer is not text).
  std::u16string TypeInto(int id, KeyboardType kbd_type, const std::u16string& initial,
                          const std::string& keys, int32_t bypass) {
    HWND field = GetDlgItem(app_.window, id);
    EXPECT_NE(field, nullptr);
    if (field == nullptr) return u"";
    EXPECT_TRUE(BringToForeground(app_.window, kTimeoutMs));
    SetWindowTextW(field, reinterpret_cast<const wchar_t*>(initial.c_str()));
    // Each click at another place: under Wine a second click at the same
    // place selected the word there, whatever the time between the two.
    RECT client;
    GetClientRect(field, &client);
    std::vector<INPUT> click;
    AppendClick(field, {client.right - 8 - 24 * (clicks_++ % 12), client.bottom / 2}, &click);
    SendInput(static_cast<UINT>(click.size()), click.data(), sizeof(INPUT));
    EXPECT_TRUE(WaitUntil([&] { return FocusOfThread(app_.window) == field; }, kTimeoutMs));
    DrainQueued(field, 4);
    SendMessageW(field, EM_SETSEL, initial.size(), initial.size());
    hook_.SetKbdType(kbd_type);
    EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, bypass, kTimeoutMs));
    for (char c : keys) {
      const SHORT key = c == '\b' ? VK_BACK : VkKeyScanW(static_cast<wchar_t>(c));
      EXPECT_NE(key, -1) << c;
      PressKey({static_cast<WORD>(key & 0xFF), (key & 0x100) != 0, false},
               [&] { DrainQueued(field, 12); });
    }
    PingWindow(field);
    Sleep(100);
    PingWindow(field);
    const std::u16string text = ReadWindowText(field);
    const auto selection = static_cast<DWORD>(SendMessageW(field, EM_GETSEL, 0, 0));
    return text.substr(0, LOWORD(selection));
  }

  static HookLibrary hook_;
  static SuiteHook suite_hook_;
  AppProcess app_;
  int clicks_ = 0;
};

HookLibrary Fields::hook_;
SuiteHook Fields::suite_hook_;

std::string Hex(const std::u16string& text) {
  return FormatCodePoints(text);
}

// With a suggestion selected after each letter, the keys give what they give
// in the plain field: EWTS k h a is KHA, not KA KHA; the undone vowel leaves
// KA; JOLA g Shift+h is GHA.
TEST_F(Fields, InlineSuggestionsChangeNothingThatIsTyped) {
  const struct {
    KeyboardType kbd_type;
    const char* keys;
    std::u16string text;
  } cases[] = {
      {KeyboardType::Ewts, "kha", u"\u0F41"},
      {KeyboardType::Ewts, "ku\ba", u"\u0F40"},
      {KeyboardType::Jola, "gH", u"\u0F43"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::u16string plain = TypeInto(kPlainId, c.kbd_type, u"", c.keys, 0);
    EXPECT_EQ(Hex(plain), Hex(c.text));
    EXPECT_EQ(Hex(TypeInto(kSuggestingId, c.kbd_type, u"", c.keys, 0)), Hex(plain));
  }
}

// A field that refused some of the units keeps what it took; Tibetan input
// off is the control.
TEST_F(Fields, AFieldThatRefusedUnitsKeepsWhatItTook) {
  const struct {
    const char* name;
    int id;
    KeyboardType kbd_type;
    std::u16string initial;
    const char* keys;
    std::u16string tibetan, english;
  } cases[] = {
      {"numeric", kNumericId, KeyboardType::Ewts, u"12", "kha", u"12", u"12"},
      {"limited", kLimitedId, KeyboardType::Ewts, u"", "bsgrub", u"\u0F56\u0F66\u0F42", u"bsg"},
      {"filtering", kFilteringId, KeyboardType::Acip, u"", "ka", u"\u0F40\u0F68", u"ka"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(TypeInto(c.id, c.kbd_type, c.initial, c.keys, 0)), Hex(c.tibetan));
    EXPECT_EQ(Hex(TypeInto(c.id, c.kbd_type, c.initial, c.keys, 1)), Hex(c.english));
  }
}

}  // namespace
