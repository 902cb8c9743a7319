// The TCRC layout and the Tibetan digits setting end to end under Wine: the
// hook from Varnex.dll (in the 32-bit build from Varnex32.dll, installed by
// the manager's helper, with 32-bit applications), Wine's notepad (Edit) and
// WordPad (RichEdit), keys typed with SendInput. After every key the editor
// must show what the editor model of tools/typist.h shows for the same keys.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/wine/driver.h"
#include "tests/wine/helper_driver.h"
#include "tools/typist.h"

using namespace varnex;

namespace {

constexpr DWORD kTimeoutMs = 5000;

// Stacks under the halanta (two of them replacing the halanta with a
// backspace), the subjoined keys that keep it, RA with its halanta, a tsheg
// that a second space takes away after GA, the tsheg before a shad after NGA,
// and the Tibetan digits that TCRC always types.
constexpr char kTcrcKeys[] = "bsagarubs 'b.og sakod g  f/ 1209 Rka>kao";
// With the setting on: JOLA's digits, and ACIP's, which end the pending token.
constexpr char kJolaDigitKeys[] = "kag 12 3/";
constexpr char kAcipDigitKeys[] = "k3ha 45 b-kra 6";

class Layouts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(hook_.Load(ExeDirectory() + kHookLibraryFile));
    set_tibetan_digits_ = reinterpret_cast<void (*)(int32_t)>(
        reinterpret_cast<void*>(GetProcAddress(hook_.module, "SetTibetanDigits")));
    ASSERT_NE(set_tibetan_digits_, nullptr);
    ASSERT_TRUE(suite_hook_.Install(hook_));
  }
  static void TearDownTestSuite() { EXPECT_TRUE(suite_hook_.Release()); }

  void SetUp() override {
    ASSERT_FALSE(LockLightCounted(VK_SCROLL));
    hook_.SetKbdType(KeyboardType::Jola);
    set_tibetan_digits_(0);
    hook_.SetActivationKey(0);  // this thread has seen no light: bypass 1
    ASSERT_EQ(hook_.ByPass(), 1);
  }
  void TearDown() override { set_tibetan_digits_(0); }

  template <typename Editor>
  void TypeIntoEditor(KeyboardType kbd_type, int32_t tibetan_digits, const std::string& keys) {
    Editor editor;
    AtExit cleanup([&] {
      EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 1, kTimeoutMs));
      EXPECT_TRUE(editor.Close(kTimeoutMs));
    });
    ASSERT_TRUE(editor.Start(kTimeoutMs));
    ASSERT_TRUE(BringToForeground(editor.app.window, kTimeoutMs));
    hook_.SetKbdType(kbd_type);
    set_tibetan_digits_(tibetan_digits);
    ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 0, kTimeoutMs));

    Typist model(kbd_type);
    model.host().settings.tibetan_digits = tibetan_digits;
    for (char c : keys) {
      ASSERT_TRUE(editor.Type(c, model, kTimeoutMs)) << c;
      ASSERT_EQ(FormatCodePoints(editor.Text()), FormatCodePoints(model.host().text))
          << "after key " << c << " of " << keys;
    }
    PingWindow(editor.edit);  // nothing more arrives afterwards
    Sleep(50);
    EXPECT_EQ(FormatCodePoints(editor.Text()), FormatCodePoints(model.host().text));
  }

  static HookLibrary hook_;
  static SuiteHook suite_hook_;
  static void (*set_tibetan_digits_)(int32_t);
};

HookLibrary Layouts::hook_;
SuiteHook Layouts::suite_hook_;
void (*Layouts::set_tibetan_digits_)(int32_t) = nullptr;

TEST_F(Layouts, NotepadShowsTcrcText) {
  TypeIntoEditor<Notepad>(KeyboardType::Tcrc, 0, kTcrcKeys);
}

TEST_F(Layouts, WordPadShowsTcrcText) {
  TypeIntoEditor<WordPad>(KeyboardType::Tcrc, 0, kTcrcKeys);
}

TEST_F(Layouts, NotepadShowsTibetanDigitsInJolaAndAcip) {
  TypeIntoEditor<Notepad>(KeyboardType::Jola, 1, kJolaDigitKeys);
  TypeIntoEditor<Notepad>(KeyboardType::Acip, 1, kAcipDigitKeys);
}

TEST_F(Layouts, WordPadShowsTibetanDigitsInJolaAndAcip) {
  TypeIntoEditor<WordPad>(KeyboardType::Jola, 1, kJolaDigitKeys);
  TypeIntoEditor<WordPad>(KeyboardType::Acip, 1, kAcipDigitKeys);
}

}  // namespace
