// End to end under Wine: the hook from Varnex.dll is installed (by this
// process; in the 32-bit build, from Varnex32.dll by the manager's helper
// VarnexHelper32.exe, and the applications are 32-bit), real applications
// are started (the project's recording target, which also stands for
// editors that erase on the Backspace key-down and for Scintilla's rule,
// Wine's notepad with its Edit control and Wine's WordPad with its RichEdit
// control), Tibetan input is
// switched on by pressing the activation key in them and keys are typed with
// SendInput. What arrives must be what the editor model of
// tools/typist.h (the model behind varnex-type) gives for the same keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/typing_streams.h"
#include "engine/translator.h"
#include "tests/wine/driver.h"
#include "tests/wine/helper_driver.h"
#include "tools/typist.h"

using namespace varnex;

namespace {

constexpr DWORD kTimeoutMs = 5000;

using CharRecord = RecordingTarget::CharRecord;

std::string Hex(const std::u16string& text) {
  return FormatCodePoints(text);
}

// A step of a typing session.
struct Step {
  enum Kind { Keys, Click, ControlKey, LockKey, KeypadKey, BusyRun } kind;
  // Keys: characters that one US key each types. BusyRun: the same, and
  // control characters for Control with a letter (IsControlLetter); all sent
  // in one go while the application sleeps.
  std::string keys;
  WORD key = 0;        // ControlKey: the key pressed with Control; LockKey; KeypadKey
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
Step KeypadKey(WORD key) {
  return {Step::KeypadKey, "", key};
}
Step BusyRun(std::string keys) {
  return {Step::BusyRun, std::move(keys)};
}

constexpr DWORD kBusyMs = 400;
constexpr uint32_t kExtendedKeyData = 1u << 24;

// Expects what a key that the translator passes makes the application
// receive: TranslateMessage's character with the key's own key data.
CharRecord PassedCharacter(uint32_t unit, WORD virtual_key) {
  return {unit, 1 | (ScanOf(virtual_key) << 16)};
}

KeyEvent ControlKeyDown(WORD virtual_key) {
  return {KeyEventKind::KeyDown, virtual_key, ScanOf(virtual_key), false, true};
}

// Control characters 1 to 26, but for the newline (the Enter key), stand
// for Control with the letters A to Z.
bool IsControlLetter(char c) {
  return c >= 1 && c <= 26 && c != '\n';
}

// The key presses of a character of a run.
InjectedKey InjectedFor(char c) {
  if (IsControlLetter(c)) return {static_cast<WORD>('A' + c - 1), false, true};
  const KeyStroke stroke = *KeyForCharacter(static_cast<char32_t>(c));
  return {static_cast<WORD>(stroke.virtual_key), stroke.shift, false};
}

class EndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(hook_.Load(ExeDirectory() + kHookLibraryFile));
    ASSERT_TRUE(suite_hook_.Install(hook_));
    listener_ = CreateWindowExW(0, L"STATIC", L"KbdStateMessage listener", WS_OVERLAPPED, 0, 0, 10,
                                10, nullptr, nullptr, nullptr, nullptr);
    kbd_state_message_ = RegisterWindowMessageW(L"Varnex");
  }
  static void TearDownTestSuite() {
    EXPECT_TRUE(suite_hook_.Release());
    DestroyWindow(listener_);
  }

  void SetUp() override {
    ASSERT_FALSE(LockLightCounted(VK_SCROLL));
    hook_.SetKbdType(KeyboardType::Jola);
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
  void TypeIntoTarget(KeyboardType kbd_type, const std::vector<Step>& steps,
                      EditorRule rule = EditorRule::CharErasing) {
    SCOPED_TRACE(NameOf(rule));
    RecordingTarget target;
    AtExit cleanup([&] {
      EXPECT_TRUE(SwitchTibetanInput(activation_key_, hook_.ByPass, 1, kTimeoutMs));
      EXPECT_TRUE(target.Close(kTimeoutMs));
    });
    ASSERT_TRUE(target.Start(kTimeoutMs, rule));
    hook_.SetKbdType(kbd_type);
    ASSERT_TRUE(SwitchTibetanInput(activation_key_, hook_.ByPass, 0, kTimeoutMs));
    ASSERT_TRUE(target.Settle(kTimeoutMs));

    Typist model(kbd_type);
    std::vector<CharRecord> expected;
    for (const Step& step : steps) {
      switch (step.kind) {
        case Step::Keys:
          for (char c : step.keys) {
            ASSERT_TRUE(PressInModel(model, c, &expected)) << c;
            PressKey(InjectedFor(c),
                     [&] { ASSERT_TRUE(target.Settle(kTimeoutMs)) << "key " << c; });
          }
          break;
        case Step::BusyRun: {
          std::vector<INPUT> run;
          for (char c : step.keys) {
            if (IsControlLetter(c)) {
              // Control passes the key: its control character arrives and
              // the syllable ends.
              const WORD key = InjectedFor(c).virtual_key;
              PressPassingKeyInModel(model, ControlKeyDown(key),
                                     PassedCharacter(static_cast<uint32_t>(c), key), &expected);
            } else {
              ASSERT_TRUE(PressInModel(model, c, &expected)) << c;
            }
            AppendKeyPress(InjectedFor(c), &run);
          }
          target.Pause(kBusyMs);
          ASSERT_EQ(SendInput(static_cast<UINT>(run.size()), run.data(), sizeof(INPUT)),
                    run.size());
          ASSERT_TRUE(target.Settle(kTimeoutMs + kBusyMs));
          break;
        }
        case Step::KeypadKey: {
          // Keys of the numeric keypad pass unchanged and end the syllable.
          KeyEvent down{KeyEventKind::KeyDown, step.key, ScanOf(step.key), false, false};
          down.extended = true;
          PressPassingKeyInModel(model, down,
                                 {static_cast<uint32_t>(step.key == VK_DIVIDE ? '/' : '*'),
                                  1 | (ScanOf(step.key) << 16) | kExtendedKeyData},
                                 &expected);
          PressKey({step.key, false, false, true}, [&] { ASSERT_TRUE(target.Settle(kTimeoutMs)); });
          model.host().text += step.key == VK_DIVIDE ? u"/" : u"*";
          break;
        }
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
          // arrives and the syllable ends.
          PressPassingKeyInModel(model, ControlKeyDown(step.key),
                                 PassedCharacter(step.key & 0x1Fu, step.key), &expected);
          PressKey({step.key, false, true}, [&] { ASSERT_TRUE(target.Settle(kTimeoutMs)); });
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
    // Scintilla's rule shows an inserted control character as its stand-in.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](char16_t c) {
                              return (c < 0x20 && c != u'\n') || (c >= 0x2400 && c <= 0x2421);
                            }),
              0)
        << Hex(shown);
  }

  // Types keys into an editor (Notepad or WordPad), waiting after each key
  // for the text the editor model shows; Tibetan input on unless bypass is 1.
  template <typename Editor>
  void TypeIntoEditor(KeyboardType kbd_type, const std::string& keys, int32_t bypass) {
    Editor editor;
    AtExit cleanup([&] {
      EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 1, kTimeoutMs));
      EXPECT_TRUE(editor.Close(kTimeoutMs));
    });
    ASSERT_TRUE(editor.Start(kTimeoutMs));
    ASSERT_TRUE(BringToForeground(editor.app.window, kTimeoutMs));
    hook_.SetKbdType(kbd_type);
    if (bypass == 0) {
      ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 0, kTimeoutMs));
    }

    Typist model(kbd_type);
    model.host().settings.bypass = bypass;
    for (char c : keys) {
      ASSERT_TRUE(editor.Type(c, model, kTimeoutMs)) << c;
      ASSERT_EQ(Hex(editor.Text()), Hex(model.host().text)) << "after key " << c << " of " << keys;
    }
    // Nothing more arrives afterwards.
    PingWindow(editor.edit);
    Sleep(50);
    EXPECT_EQ(Hex(editor.Text()), Hex(model.host().text));
  }

  // Types keys into WordPad in one go while its thread is stopped, as into an
  // application that is busy: the erasures, the text and the keys still
  // waiting must keep their order.
  void TypeIntoStoppedWordPad(KeyboardType kbd_type, const std::string& keys) {
    WordPad wordpad;
    AtExit cleanup([&] {
      EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 1, kTimeoutMs));
      EXPECT_TRUE(wordpad.Close(kTimeoutMs));
    });
    ASSERT_TRUE(wordpad.Start(kTimeoutMs));
    ASSERT_TRUE(BringToForeground(wordpad.app.window, kTimeoutMs));
    hook_.SetKbdType(kbd_type);
    ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 0, kTimeoutMs));
    DrainQueued(wordpad.edit, 3);

    Typist model(kbd_type);
    std::vector<INPUT> run;
    for (char c : keys) {
      const std::optional<KeyStroke> stroke = KeyForCharacter(static_cast<char32_t>(c));
      ASSERT_TRUE(stroke) << c;
      model.Press(*stroke, std::string(1, c));
      AppendKeyPress({static_cast<WORD>(stroke->virtual_key), stroke->shift, false}, &run);
    }
    const DWORD thread_id = GetWindowThreadProcessId(wordpad.edit, nullptr);
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, thread_id);
    ASSERT_NE(thread, nullptr);
    ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
    const UINT sent = SendInput(static_cast<UINT>(run.size()), run.data(), sizeof(INPUT));
    ResumeThread(thread);
    CloseHandle(thread);
    ASSERT_EQ(sent, run.size());
    WaitUntil([&] { return wordpad.Text() == model.host().text; }, 2 * kTimeoutMs);
    DrainQueued(wordpad.edit, 3);
    EXPECT_EQ(Hex(wordpad.Text()), Hex(model.host().text));
  }

  WORD activation_key_ = VK_SCROLL;  // as selected with SetActivationKey
  static HookLibrary hook_;
  static SuiteHook suite_hook_;
  static HWND listener_;
  static UINT kbd_state_message_;
};

HookLibrary EndToEnd::hook_;
SuiteHook EndToEnd::suite_hook_;
HWND EndToEnd::listener_ = nullptr;
UINT EndToEnd::kbd_state_message_ = 0;

TEST_F(EndToEnd, TargetReceivesJolaStacksAspiratesAndLongVowels) {
  Announcements();
  TypeIntoTarget(KeyboardType::Jola, {Keys("bk. Sis bde legs/ sak\"i gah k\"u ee oo dhA\nga")});
  // The toggles were detected in the target's process; its broadcasts reach
  // this one under the identifier registered here.
  EXPECT_THAT(Announcements(), ::testing::Contains(std::pair<WPARAM, LPARAM>(0, 0)));
}

TEST_F(EndToEnd, TargetReceivesAcipWithGrowingTokens) {
  TypeIntoTarget(KeyboardType::Acip,
                 {Keys("b-kra shis b-de leg-s, kha k'a rnying skSH dzh hpha b-sgrub-s\ngha ")});
}

TEST_F(EndToEnd, TargetReceivesEwtsWithStacksThatWaitForTheirVowel) {
  TypeIntoTarget(KeyboardType::Ewts,
                 {Keys("bsgrubs brlabs g.yag rgya kha tsha k+Sha oM hU~M` ka// ka/ "), Click(),
                  Keys("ha\nkhyi'i")});
}

TEST_F(EndToEnd, EnterAndLeftClickEmptyTheSyllable) {
  TypeIntoTarget(KeyboardType::Jola, {Keys("ga\nh ga"), Click(), Keys("h")});
}

TEST_F(EndToEnd, ControlPassesKeysThroughAndEndsTheSyllable) {
  TypeIntoTarget(KeyboardType::Jola, {Keys("ga"), ControlKey('G'), Keys("h")});
}

TEST_F(EndToEnd, ActivationKeyCanBeSwitched) {
  // Caps Lock switches; Scroll Lock is then an ordinary key that keeps the
  // syllable (ga + h is still an aspirate).
  hook_.SetActivationKey(2);
  activation_key_ = VK_CAPITAL;
  TypeIntoTarget(KeyboardType::Jola, {Keys("ga"), LockKey(VK_SCROLL, 0), Keys("h"),
                                      LockKey(VK_CAPITAL, 1), Keys("ka"), LockKey(VK_SCROLL, 1)});
  EXPECT_FALSE(LockLightCounted(VK_CAPITAL));
  EXPECT_FALSE(LockLightCounted(VK_SCROLL));
  hook_.SetActivationKey(0);
}

// The start of the benchmark prose of a layout: some 150 keys of its first
// paragraph, Enter, some 80 of the second, each part ending at a word.
std::string ProseKeys(const char* prose) {
  const std::string text = prose;
  const size_t second = text.find('\n') + 1;
  return text.substr(0, text.find(' ', 150)) + "\n" +
         text.substr(second, text.find(' ', second + 80) - second);
}

// The same keys go to every editor: prose, then stacks, aspirates, long
// vowels and Shift. Growing tokens, and letters stacked once their vowel
// comes, erase what the earlier keys typed.
const std::string kJolaKeys = ProseKeys(kJolaProse) + " bk. Sis bde legs/ sak\"i gah\nk\"u ee dhA";
const std::string kAcipKeys = ProseKeys(kAcipProse) + " b-kra shis TA skSH leg-s,\nkha rnying k'i ";
const std::string kEwtsKeys =
    ProseKeys(kEwtsProse) + " bkra shis k+Sha bsgrubs\nrgya mtsho 'phrin las ";
constexpr const char* kLatinKeys = "bk. Sis bde legs/ gah";

// Every layout, and Latin letters while the light is off, in notepad's Edit
// control and in WordPad's RichEdit, which drops WM_CHAR 8 and erases on the
// Backspace key-down.
TEST_F(EndToEnd, NotepadAndWordPadShowEveryLayoutAndLatinWhileTheLightIsOff) {
  enum class Editor { Notepad, WordPad };
  const struct {
    Editor editor;
    KeyboardType kbd_type;
    const std::string keys;
    int32_t bypass;
  } cases[] = {
      {Editor::Notepad, KeyboardType::Jola, kJolaKeys, 0},
      {Editor::Notepad, KeyboardType::Acip, kAcipKeys, 0},
      {Editor::Notepad, KeyboardType::Ewts, kEwtsKeys, 0},
      {Editor::Notepad, KeyboardType::Jola, kLatinKeys, 1},
      {Editor::WordPad, KeyboardType::Jola, kJolaKeys, 0},
      {Editor::WordPad, KeyboardType::Acip, kAcipKeys, 0},
      {Editor::WordPad, KeyboardType::Ewts, kEwtsKeys, 0},
      {Editor::WordPad, KeyboardType::Jola, kLatinKeys, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.editor == Editor::Notepad ? "notepad, " : "WordPad, ") +
                 RowOf(c.kbd_type).name + (c.bypass != 0 ? ", light off" : ""));
    if (c.editor == Editor::Notepad) {
      TypeIntoEditor<Notepad>(c.kbd_type, c.keys, c.bypass);
    } else {
      TypeIntoEditor<WordPad>(c.kbd_type, c.keys, c.bypass);
    }
  }
}

// Editors whose window class the library cannot know, each erasing by the
// rule of a family of real editors.
TEST_F(EndToEnd, CharErasingEditorShowsTheProseOfEveryLayout) {
  TypeIntoTarget(KeyboardType::Jola, {Keys(kJolaKeys)}, EditorRule::CharErasing);
  TypeIntoTarget(KeyboardType::Acip, {Keys(kAcipKeys)}, EditorRule::CharErasing);
  TypeIntoTarget(KeyboardType::Ewts, {Keys(kEwtsKeys)}, EditorRule::CharErasing);
}

TEST_F(EndToEnd, KeyErasingEditorShowsTheProseOfEveryLayout) {
  TypeIntoTarget(KeyboardType::Jola, {Keys(kJolaKeys)}, EditorRule::KeyErasing);
  TypeIntoTarget(KeyboardType::Acip, {Keys(kAcipKeys)}, EditorRule::KeyErasing);
  TypeIntoTarget(KeyboardType::Ewts, {Keys(kEwtsKeys)}, EditorRule::KeyErasing);
}

// Scintilla inserts a control character when the last key-down was not
// consumed; while Tibetan is on, the only key-downs it sees besides the
// hook's Backspace are Shift and the like, which it does not consume.
TEST_F(EndToEnd, ScintillaRuleEditorShowsTheProseOfEveryLayout) {
  TypeIntoTarget(KeyboardType::Jola, {Keys(kJolaKeys)}, EditorRule::Scintilla);
  TypeIntoTarget(KeyboardType::Acip, {Keys(kAcipKeys)}, EditorRule::Scintilla);
  TypeIntoTarget(KeyboardType::Ewts, {Keys(kEwtsKeys)}, EditorRule::Scintilla);
}

TEST_F(EndToEnd, StoppedWordPadGetsKeysTypedMeanwhileInOrder) {
  TypeIntoStoppedWordPad(KeyboardType::Jola, kJolaKeys);
  TypeIntoStoppedWordPad(KeyboardType::Acip, kAcipKeys);
  TypeIntoStoppedWordPad(KeyboardType::Ewts, kEwtsKeys);
}

// Keys that waited while the application slept are read with the Shift and
// Control state they were typed with: shifted letters stay shifted and
// Control shortcuts reach the application.
TEST_F(EndToEnd, BusyTargetGetsShiftedLettersAndShortcutsAsTyped) {
  TypeIntoTarget(KeyboardType::Jola, {Keys("ga"), BusyRun("hKa\x13Tu\x02gah dhA \"i\x07kh")});
}

TEST_F(EndToEnd, BusyTargetGetsAcipCapitalsAndShortcutsAsTyped) {
  TypeIntoTarget(KeyboardType::Acip, {BusyRun("kha TA\x13 shis D-ha\x02 k'i rnying skSH\x07 ")});
}

TEST_F(EndToEnd, KeypadKeysPassAndEndTheSyllable) {
  TypeIntoTarget(KeyboardType::Jola, {Keys("ga"), KeypadKey(VK_DIVIDE), Keys("h/")});
}

// The menu-loop flags of the thread of a window.
bool InMenu(HWND window) {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui) &&
         (gui.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) != 0;
}

// Alt+F opens the target's File menu, o runs Open: the menu gets the Latin
// letter. Alt with a key ends the syllable, since the command may change
// the text: k, then h after the menu, is KA and HA, not KHA.
TEST_F(EndToEnd, KeysInAMenuRunItsCommandAfterTheSyllableEnded) {
  RecordingTarget target;
  AtExit cleanup([&] {
    EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 1, kTimeoutMs));
    EXPECT_TRUE(target.Close(kTimeoutMs));
  });
  ASSERT_TRUE(target.Start(kTimeoutMs));
  hook_.SetKbdType(KeyboardType::Ewts);
  ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 0, kTimeoutMs));
  ASSERT_TRUE(target.Settle(kTimeoutMs));
  Typist model(KeyboardType::Ewts);
  std::vector<CharRecord> expected;
  const auto type = [&](char c) {
    ASSERT_TRUE(PressInModel(model, c, &expected));
    PressKey(InjectedFor(c), [&] { ASSERT_TRUE(target.Settle(kTimeoutMs)); });
  };

  type('k');
  PressPassingKeyInModel(model, {KeyEventKind::SystemKeyDown, 'F', ScanOf('F'), false, false},
                         {0, 0}, &expected);
  PressKey({'F', false, false, false, true}, [] {});
  ASSERT_TRUE(WaitUntil([&] { return InMenu(target.app.window); }, kTimeoutMs));
  PressKey({'O', false, false, false, false}, [] {});
  ASSERT_TRUE(WaitUntil([&] { return target.OpenCommands() == 1; }, kTimeoutMs));
  ASSERT_TRUE(WaitUntil([&] { return !InMenu(target.app.window); }, kTimeoutMs));
  type('h');

  EXPECT_EQ(Hex(target.Text()), Hex(u"\u0F40\u0F67"));
  EXPECT_EQ(Hex(target.Text()), Hex(model.host().text));
  EXPECT_EQ(Describe(target.Log()), Describe(expected));
}

// Opens notepad's Find dialog with Control+F (Search > Find) and returns it,
// or null. A notepad that has just started may miss the first press.
HWND OpenFind(const Notepad& notepad) {
  HWND dialog = nullptr;
  for (int press = 0; press < 3 && dialog == nullptr; ++press) {
    PressKey({'F', false, true}, [] {});
    WaitUntil(
        [&] {
          dialog = FindProcessWindow(notepad.app.pid, L"#32770");
          return dialog != nullptr;
        },
        kTimeoutMs / 3);
  }
  return dialog;
}

// A dialog opened and closed with Escape in the middle of a syllable
// (notepad's Find, a letter typed in its find box): the syllable typed in
// the document ended before the dialog, so the key after it erases nothing
// there. EWTS bkra, the dialog, h: BA KA RATA HA (not the find box's KA
// recomposed into KHA in the document). Tibetan input off is the control.
TEST_F(EndToEnd, ADialogClosedWithEscapeLeavesTheTextBeforeItAlone) {
  for (int32_t bypass : {0, 1}) {
    SCOPED_TRACE(bypass == 0 ? "Tibetan" : "English");
    Notepad notepad;
    AtExit cleanup([&] {
      EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 1, kTimeoutMs));
      notepad.Discard();
      EXPECT_TRUE(notepad.Close(kTimeoutMs));
    });
    ASSERT_TRUE(notepad.Start(kTimeoutMs));
    ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
    ASSERT_TRUE(
        WaitUntil([&] { return FocusOfThread(notepad.app.window) == notepad.edit; }, kTimeoutMs));
    hook_.SetKbdType(KeyboardType::Ewts);
    ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, bypass, kTimeoutMs));
    const std::u16string typed = bypass == 0 ? u"\u0F56\u0F40\u0FB2" : u"bkra";
    for (char c : std::string("bkra")) PressKey(InjectedFor(c), [] {});
    ASSERT_TRUE(WaitUntil([&] { return notepad.Text() == typed; }, kTimeoutMs))
        << Hex(notepad.Text());

    HWND dialog = OpenFind(notepad);
    ASSERT_NE(dialog, nullptr);
    HWND find_what = GetDlgItem(dialog, 0x480);  // edt1
    ASSERT_TRUE(WaitUntil([&] { return FocusOfThread(dialog) == find_what; }, kTimeoutMs));
    PressKey({'K'}, [] {});
    ASSERT_TRUE(WaitUntil(
        [&] { return ReadWindowText(find_what) == (bypass == 0 ? u"\u0F40" : u"k"); }, kTimeoutMs));
    PressKey({VK_ESCAPE}, [] {});
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, kTimeoutMs));
    ASSERT_TRUE(
        WaitUntil([&] { return FocusOfThread(notepad.app.window) == notepad.edit; }, kTimeoutMs));
    PressKey({'H'}, [] {});
    const std::u16string expected = typed + (bypass == 0 ? u"\u0F67" : u"h");
    EXPECT_TRUE(WaitUntil([&] { return notepad.Text() == expected; }, kTimeoutMs))
        << Hex(notepad.Text());
  }
}

// Wine's Find dialog (comdlg32), from notepad: Space presses the focused
// check box or push button, a letter reaches the dialog's mnemonics, and a
// key on a button ends the syllable.
TEST_F(EndToEnd, SpaceAndMnemonicLettersPressTheButtonsOfADialog) {
  Notepad notepad;
  AtExit cleanup([&] {
    EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 1, kTimeoutMs));
    EXPECT_TRUE(notepad.Close(kTimeoutMs));
  });
  ASSERT_TRUE(notepad.Start(kTimeoutMs));
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  hook_.SetKbdType(KeyboardType::Ewts);
  ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 0, kTimeoutMs));

  // Control passes: Ctrl+F is Search > Find.
  ASSERT_TRUE(
      WaitUntil([&] { return FocusOfThread(notepad.app.window) == notepad.edit; }, kTimeoutMs));
  HWND dialog = OpenFind(notepad);
  ASSERT_NE(dialog, nullptr);
  HWND find_what = GetDlgItem(dialog, 0x480);   // edt1
  HWND up = GetDlgItem(dialog, 0x420);          // rad1, "&Up"
  HWND match_case = GetDlgItem(dialog, 0x411);  // chx2, "Match &case"
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  ASSERT_TRUE(find_what && up && match_case && cancel);
  const auto focus_on = [&](HWND control) {
    PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    return WaitUntil([&] { return FocusOfThread(dialog) == control; }, kTimeoutMs);
  };
  const auto checked = [](HWND box) {
    DWORD_PTR state = 0;
    SendMessageTimeoutW(box, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
    return state == BST_CHECKED;
  };
  const auto text_is = [&](const std::u16string& text) {
    return WaitUntil([&] { return ReadWindowText(find_what) == text; }, kTimeoutMs);
  };

  ASSERT_TRUE(focus_on(find_what));
  PressKey({'K'}, [] {});
  ASSERT_TRUE(text_is(u"\u0F40"));  // KA: the find box takes Tibetan

  ASSERT_TRUE(focus_on(match_case));
  ASSERT_FALSE(checked(match_case));
  PressKey({VK_SPACE}, [] {});
  EXPECT_TRUE(WaitUntil([&] { return checked(match_case); }, kTimeoutMs));
  ASSERT_FALSE(checked(up));
  PressKey({'U'}, [] {});
  EXPECT_TRUE(WaitUntil([&] { return checked(up); }, kTimeoutMs));

  // Back in the find box (its text selected), h starts a syllable of its own:
  // HA, not KHA.
  ASSERT_TRUE(focus_on(find_what));
  PressKey({'H'}, [] {});
  EXPECT_TRUE(text_is(u"\u0F67")) << Hex(ReadWindowText(find_what));

  ASSERT_TRUE(focus_on(cancel));
  PressKey({VK_SPACE}, [] {});
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, kTimeoutMs));
}

// k, a click at the start of the text and g, typed while notepad is stopped:
// each lands where it would without the hook, g at the click.
TEST_F(EndToEnd, ClickBetweenKeysOfABusyEditorKeepsItsPlace) {
  Notepad notepad;
  AtExit cleanup([&] {
    EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 1, kTimeoutMs));
    EXPECT_TRUE(notepad.Close(kTimeoutMs));
  });
  ASSERT_TRUE(notepad.Start(kTimeoutMs));
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  hook_.SetKbdType(KeyboardType::Ewts);
  ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 0, kTimeoutMs));
  DWORD_PTR result = 0;
  SendMessageTimeoutW(notepad.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"XYZ"),
                      SMTO_ABORTIFHUNG, 2000, &result);
  SendMessageTimeoutW(notepad.edit, EM_SETSEL, 3, 3, SMTO_ABORTIFHUNG, 2000, &result);

  std::vector<INPUT> run;
  AppendKeyPress({'K'}, &run);
  AppendClick(notepad.edit, {1, 2}, &run);
  AppendKeyPress({'G'}, &run);
  HANDLE thread =
      OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(notepad.edit, nullptr));
  ASSERT_NE(thread, nullptr);
  ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
  const UINT sent = SendInput(static_cast<UINT>(run.size()), run.data(), sizeof(INPUT));
  ResumeThread(thread);
  CloseHandle(thread);
  ASSERT_EQ(sent, run.size());
  const std::u16string wanted = u"\u0F42XYZ\u0F40";
  WaitUntil([&] { return notepad.Text() == wanted; }, kTimeoutMs);
  EXPECT_EQ(Hex(notepad.Text()), Hex(wanted));
}

// Keys that a program posts (with PostMessage, not as input) into a target
// that is busy: every key Tibetan, each key's output whole and in order.
TEST_F(EndToEnd, KeysPostedIntoABusyTargetAreAllTypedInOrder) {
  RecordingTarget target;
  AtExit cleanup([&] {
    EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 1, kTimeoutMs));
    EXPECT_TRUE(target.Close(kTimeoutMs));
  });
  ASSERT_TRUE(target.Start(kTimeoutMs));
  hook_.SetKbdType(KeyboardType::Ewts);
  ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 0, kTimeoutMs));
  ASSERT_TRUE(target.Settle(kTimeoutMs));
  Typist model(KeyboardType::Ewts);
  std::vector<CharRecord> expected;
  target.Pause(kBusyMs);
  // Posted keys change no key state: the keys need no Shift.
  for (char c : std::string("ka bsgrubs rgya mtsho 'phrin las ")) {
    const std::optional<KeyStroke> stroke = PressInModel(model, c, &expected);
    ASSERT_TRUE(stroke && !stroke->shift) << c;
    const LPARAM data =
        1 | (static_cast<LPARAM>(ScanOf(static_cast<WORD>(stroke->virtual_key))) << 16);
    PostMessageW(target.app.window, WM_KEYDOWN, stroke->virtual_key, data);
    PostMessageW(target.app.window, WM_KEYUP, stroke->virtual_key,
                 data | static_cast<LPARAM>(0xC0000000u));
  }
  ASSERT_TRUE(target.Settle(kTimeoutMs + kBusyMs));
  EXPECT_EQ(Hex(target.Text()), Hex(model.host().text));
  EXPECT_EQ(Describe(target.Log()), Describe(expected));
}

// Runs where the test bed's display has a German or French keyboard
// (tests/wine/run_with_keyboard_layout.sh sets VARNEX_XKB_LAYOUT): the keys
// are pressed by the letters on them. ACIP and EWTS type those letters; JOLA
// types by the keys' positions, as on a US keyboard.
TEST_F(EndToEnd, KeyboardLayoutLettersForTransliterationsPositionsForJola) {
  char layout[16] = {};
  if (GetEnvironmentVariableA("VARNEX_XKB_LAYOUT", layout, sizeof layout) == 0) {
    GTEST_SKIP() << "runs with a German or French keyboard on the display";
  }
  const std::string name = layout;
  ASSERT_TRUE(name == "de" || name == "fr") << name;
  // The layout is in force: on German keyboards Y and Z swap places, on
  // French ones A and Q.
  if (name == "de") {
    ASSERT_EQ(ScanOf('Z'), 0x15u);
  } else {
    ASSERT_EQ(ScanOf('A'), 0x10u);
  }
  struct Case {
    KeyboardType kbd_type;
    const char* letters;
  };
  for (const Case& c : {Case{KeyboardType::Ewts, "ya za wa ma g.yag 'dzam/ "},
                        Case{KeyboardType::Acip, "ya za wa ma g-yag '-dzam, "},
                        Case{KeyboardType::Jola, "yazqwm"}}) {
    SCOPED_TRACE(c.letters);
    RecordingTarget target;
    AtExit cleanup([&] {
      EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 1, kTimeoutMs));
      EXPECT_TRUE(target.Close(kTimeoutMs));
    });
    ASSERT_TRUE(target.Start(kTimeoutMs));
    hook_.SetKbdType(c.kbd_type);
    ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 0, kTimeoutMs));
    ASSERT_TRUE(target.Settle(kTimeoutMs));
    Typist model(c.kbd_type);
    std::vector<CharRecord> expected;
    for (const char* p = c.letters; *p != 0; ++p) {
      const SHORT found = VkKeyScanW(static_cast<wchar_t>(*p));
      ASSERT_NE(found, -1) << *p;
      ASSERT_LE((found >> 8) & 0xFF, 1) << *p;
      const WORD vk = static_cast<WORD>(found & 0xFF);
      const bool shift = ((found >> 8) & 1) != 0;
      KeyStroke stroke;
      if (c.kbd_type == KeyboardType::Jola) {
        const UINT scan = ScanOf(vk);
        stroke = {UsVirtualKey(scan), scan, shift};
      } else {
        stroke = *KeyForCharacter(static_cast<unsigned char>(*p));
      }
      PressInModel(model, stroke, std::string(1, *p), &expected);
      PressKey({vk, shift}, [&] { ASSERT_TRUE(target.Settle(kTimeoutMs)) << *p; });
    }
    ASSERT_TRUE(target.Settle(kTimeoutMs));
    EXPECT_EQ(Hex(target.Text()), Hex(model.host().text));
    EXPECT_EQ(Describe(target.Log()), Describe(expected));
  }
}

}  // namespace
