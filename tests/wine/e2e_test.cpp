// End to end under Wine: this process installs the hook from Varnex.dll,
// starts real applications (the project's recording target and Wine's
// notepad), switches Tibetan input on by pressing the activation key in them
// and types with SendInput. What arrives must be what the editor model of
// tools/typist.h (the model behind varnex-type) gives for the same keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/translator.h"
#include "tests/wine/driver.h"
#include "tools/typist.h"

using namespace varnex;

namespace {

constexpr DWORD kTimeoutMs = 5000;
constexpr int32_t kJola = 0;
constexpr int32_t kAcip = 1;

using CharRecord = RecordingTarget::CharRecord;

std::string Hex(const std::u16string& text) {
  return FormatCodePoints(text);
}

// A step of a typing session.
struct Step {
  enum Kind { Keys, Click, ControlKey, LockKey } kind;
  std::string keys;    // Keys: characters that one US key each types
  WORD key = 0;        // ControlKey: the key pressed with Control; LockKey
  int32_t bypass = 0;  // LockKey: the bypass flag the press leads to
};
Step Keys(std::string keys) {
  return {Step::Keys, std::move(keys)};
}
Step Click() {
  return {Step::Click, ""};
}
Step ControlKey(WORD key) {
  return {Step::ControlKey, "", key};
}
Step LockKey(WORD key, int32_t bypass) {
  return {Step::LockKey, "", key, bypass};
}

class EndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(hook_.Load(ExeDirectory() + L"Varnex.dll"));
    ASSERT_EQ(hook_.InstallMsgHook(), 1);
    listener_ = CreateWindowExW(0, L"STATIC", L"KbdStateMessage listener", WS_OVERLAPPED, 0, 0, 10,
                                10, nullptr, nullptr, nullptr, nullptr);
    kbd_state_message_ = RegisterWindowMessageW(L"Varnex");
  }
  static void TearDownTestSuite() {
    hook_.ReleaseMsgHook();
    DestroyWindow(listener_);
  }

  void SetUp() override {
    ASSERT_FALSE(LockLightCounted(VK_SCROLL));
    hook_.SetKbdType(kJola);
    hook_.SetActivationKey(0);  // this thread has seen no light: bypass 1
    ASSERT_EQ(hook_.ByPass(), 1);
  }

  // The KbdStateMessage broadcasts that reached this thread's window.
  std::vector<std::pair<WPARAM, LPARAM>> Announcements() {
    std::vector<std::pair<WPARAM, LPARAM>> seen;
    MSG msg;
    while (PeekMessageW(&msg, listener_, kbd_state_message_, kbd_state_message_, PM_REMOVE)) {
      seen.emplace_back(msg.wParam, msg.lParam);
    }
    return seen;
  }

  // Runs the steps in the target with Tibetan input switched on, and the
  // same steps through the editor model; compares text and WM_CHARs.
  void TypeIntoTarget(int32_t kbd_type, const std::vector<Step>& steps) {
    RecordingTarget target;
    AtExit cleanup([&] {
      EXPECT_TRUE(SwitchTibetanInput(activation_key_, hook_.ByPass, 1, kTimeoutMs));
      EXPECT_TRUE(target.Close(kTimeoutMs));
    });
    ASSERT_TRUE(target.Start(kTimeoutMs));
    hook_.SetKbdType(kbd_type);
    ASSERT_TRUE(SwitchTibetanInput(activation_key_, hook_.ByPass, 0, kTimeoutMs));
    ASSERT_TRUE(target.Settle(kTimeoutMs));

    Typist model(kbd_type);
    std::vector<CharRecord> expected;
    for (const Step& step : steps) {
      switch (step.kind) {
        case Step::Keys:
          for (char c : step.keys) {
            const std::optional<KeyStroke> stroke = PressInModel(model, c, &expected);
            ASSERT_TRUE(stroke) << c;
            PressKey(
                {static_cast<WORD>(stroke->virtual_key), stroke->shift, false},
                [&] { ASSERT_TRUE(target.SeesModifiers(true, false, kTimeoutMs)); },
                [&] { ASSERT_TRUE(target.Settle(kTimeoutMs)) << "key " << c; });
          }
          break;
        case Step::Click: {
          const LRESULT presses = target.Count(1);
          ClickInWindow(target.app.window);
          ASSERT_TRUE(WaitUntil([&] { return target.Count(1) == presses + 1; }, kTimeoutMs));
          ASSERT_TRUE(target.Settle(kTimeoutMs));
          ResetSyllableContext();  // what the hook does in the target
          break;
        }
        case Step::ControlKey:
          // Control passes the key to the application: its control character
          // arrives and the syllable is left as it was.
          expected.push_back({step.key & 0x1Fu, 1 | (ScanOf(step.key) << 16)});
          PressKey(
              {step.key, false, true},
              [&] { ASSERT_TRUE(target.SeesModifiers(false, true, kTimeoutMs)); },
              [&] { ASSERT_TRUE(target.Settle(kTimeoutMs)); });
          break;
        case Step::LockKey:
          PressLockKey(step.key);
          ASSERT_TRUE(WaitUntil([&] { return hook_.ByPass() == step.bypass; }, kTimeoutMs));
          ASSERT_TRUE(target.Settle(kTimeoutMs));
          ASSERT_EQ(hook_.ByPass(), step.bypass);
          model.host().settings.bypass = step.bypass;
          break;
      }
    }
    ASSERT_TRUE(target.Settle(kTimeoutMs));
    std::u16string shown = target.Text();
    EXPECT_EQ(Hex(shown), Hex(model.host().text));
    EXPECT_EQ(Describe(target.Log()), Describe(expected));
  }

  // Types keys into notepad, waiting after each key for the text the editor
  // model shows; Tibetan input on unless bypass is 1.
  void TypeIntoNotepad(int32_t kbd_type, const std::string& keys, int32_t bypass) {
    Notepad notepad;
    AtExit cleanup([&] {
      EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 1, kTimeoutMs));
      EXPECT_TRUE(notepad.Close(kTimeoutMs));
    });
    ASSERT_TRUE(notepad.Start(kTimeoutMs));
    ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
    hook_.SetKbdType(kbd_type);
    if (bypass == 0) {
      ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 0, kTimeoutMs));
    }

    Typist model(kbd_type);
    model.host().settings.bypass = bypass;
    for (char c : keys) {
      ASSERT_TRUE(notepad.Type(c, model, kTimeoutMs)) << c;
      ASSERT_EQ(Hex(notepad.Text()), Hex(model.host().text)) << "after key " << c << " of " << keys;
    }
    // Nothing more arrives afterwards.
    PingWindow(notepad.edit);
    Sleep(50);
    EXPECT_EQ(Hex(notepad.Text()), Hex(model.host().text));
  }

  WORD activation_key_ = VK_SCROLL;  // as selected with SetActivationKey
  static HookLibrary hook_;
  static HWND listener_;
  static UINT kbd_state_message_;
};

HookLibrary EndToEnd::hook_;
HWND EndToEnd::listener_ = nullptr;
UINT EndToEnd::kbd_state_message_ = 0;

TEST_F(EndToEnd, TargetReceivesJolaStacksAspiratesAndLongVowels) {
  Announcements();
  TypeIntoTarget(kJola, {Keys("bk. Sis bde legs/ sak\"i gah k\"u ee oo dhA\nga")});
  // The toggles were detected in the target's process; its broadcasts reach
  // this one under the identifier registered here.
  EXPECT_THAT(Announcements(), ::testing::Contains(std::pair<WPARAM, LPARAM>(0, 0)));
}

TEST_F(EndToEnd, TargetReceivesAcipWithGrowingTokens) {
  TypeIntoTarget(kAcip,
                 {Keys("b-kra shis b-de leg-s, kha k'a rnying skSH dzh hpha b-sgrub-s\ngha ")});
}

TEST_F(EndToEnd, EnterAndLeftClickEmptyTheSyllable) {
  TypeIntoTarget(kJola, {Keys("ga\nh ga"), Click(), Keys("h")});
}

TEST_F(EndToEnd, ControlPassesKeysThroughAndKeepsTheSyllable) {
  TypeIntoTarget(kJola, {Keys("ga"), ControlKey('G'), Keys("h")});
}

TEST_F(EndToEnd, ActivationKeyCanBeSwitched) {
  // Caps Lock switches; Scroll Lock is then an ordinary key that keeps the
  // syllable (ga + h is still an aspirate).
  hook_.SetActivationKey(2);
  activation_key_ = VK_CAPITAL;
  TypeIntoTarget(kJola, {Keys("ga"), LockKey(VK_SCROLL, 0), Keys("h"), LockKey(VK_CAPITAL, 1),
                         Keys("ka"), LockKey(VK_SCROLL, 1)});
  EXPECT_FALSE(LockLightCounted(VK_CAPITAL));
  EXPECT_FALSE(LockLightCounted(VK_SCROLL));
  hook_.SetActivationKey(0);
}

TEST_F(EndToEnd, NotepadShowsJolaText) {
  TypeIntoNotepad(kJola, "bk. Sis bde legs/ sak\"i gah\nk\"u ee dhA", 0);
}

TEST_F(EndToEnd, NotepadShowsAcipText) {
  TypeIntoNotepad(kAcip, "b-kra shis b-de leg-s,\nkha rnying k'i ", 0);
}

TEST_F(EndToEnd, NotepadShowsLatinLettersWhileTheLightIsOff) {
  TypeIntoNotepad(kJola, "bk. Sis bde legs/ gah", 1);
}

}  // namespace
