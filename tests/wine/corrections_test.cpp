// Corrections under Wine, as a typist makes them: Backspace inside the
// syllable steps back one key (notepad's Edit control, WordPad's RichEdit),
// and a syllable ended by Enter, an arrow key or switching Tibetan input off
// leaves no provisional ACIP halanta. The hook comes from Varnex.dll (in the
// 32-bit build from Varnex32.dll through the helper, with 32-bit editors).
// After every key the editor must show what the editor model of
// tools/typist.h shows.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/wine/driver.h"
#include "tests/wine/helper_driver.h"
#include "tools/typist.h"

using namespace varnex;

namespace {

constexpr DWORD kTimeoutMs = 5000;
constexpr char16_t kHalanta = 0x0F84;

// Steps of a session besides the characters that keys type ("\b" is
// Backspace, "\n" Enter): the Right arrow, the activation key and a left
// click in the middle of the edit control (below the one line of text, so
// that the caret stays at its end). One click per editor: in these editors under
// Wine a second click at the same place selected a word, even with more than
// the double-click time between the two.
constexpr char kRightArrow = '>';
constexpr char kActivationKey = '|';
constexpr char kClick = '@';

std::string Hex(const std::u16string& text) {
  return FormatCodePoints(text);
}

// Steps as a failure message shows them: a key named in the traces by more
// than its character in braces, as varnex-type reads Backspace ({BS}).
std::string Readable(const std::string& steps) {
  std::string shown;
  for (char step : steps) {
    const std::string label = KeyLabel(static_cast<unsigned char>(step));
    shown += label.size() > 1 ? "{" + label + "}" : label;
  }
  return shown;
}

// The recording target keeping its text by one of its editor rules, typed
// into as notepad and WordPad are. It has no caret: a click changes nothing
// in its text, as a click below the text changes nothing in notepad's. Its
// text shows a line break as "\n" and an inserted control character as
// itself or, by the Scintilla rule, as its visible stand-in, so it must equal
// the model's text as it stands.
template <EditorRule kRule>
struct ModelledEditor : RecordingTarget {
  HWND edit = nullptr;  // the window that takes the clicks: the target's own

  bool Start(DWORD timeout_ms) {
    if (!RecordingTarget::Start(timeout_ms, kRule)) return false;
    edit = app.window;
    return true;
  }

  // Types c into the target and into the model, and waits until the target
  // has received the WM_CHARs that the model expects of the key; these must
  // be the last it has recorded. The marker key of Settle would not do: a
  // key that is not translated ends the syllable's undo history.
  bool Type(char c, Typist& model, DWORD timeout_ms) {
    // The end of what an earlier step posted (a key-down that erases shows
    // before its character arrives) is counted first.
    DrainQueued(app.window, 8);
    std::vector<CharRecord> expected;
    const size_t before = static_cast<size_t>(Count(2));
    const std::optional<KeyStroke> stroke = PressInModel(model, c, &expected);
    if (!stroke) return false;
    PressKey({static_cast<WORD>(stroke->virtual_key), stroke->shift, false}, [] {});
    const size_t wanted = before + expected.size();
    WaitUntil([&] { return static_cast<size_t>(Count(2)) >= wanted; }, timeout_ms);
    // Whatever else the key makes the target do (a key-down it acts on) came
    // before its last character; a key that sends no character has been
    // retrieved once the round trips are through.
    DrainQueued(app.window, 3);
    const std::vector<CharRecord> records = Log();
    const std::vector<CharRecord> last(records.end() - std::min(records.size(), expected.size()),
                                       records.end());
    EXPECT_EQ(records.size(), wanted) << "key " << (c == '\b' ? '#' : c);
    EXPECT_EQ(Describe(last), Describe(expected)) << "key " << (c == '\b' ? '#' : c);
    return true;
  }
};

class Corrections : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(hook_.Load(ExeDirectory() + kHookLibraryFile));
    ASSERT_TRUE(suite_hook_.Install(hook_));
  }
  static void TearDownTestSuite() { EXPECT_TRUE(suite_hook_.Release()); }

  void SetUp() override {
    ASSERT_FALSE(LockLightCounted(VK_SCROLL));
    hook_.SetKbdType(KeyboardType::Jola);
    hook_.SetActivationKey(0);
    ASSERT_EQ(hook_.ByPass(), 1);
  }

  // Presses a key that no character names, in the model and in the editor,
  // and waits for the editor to show the model's text.
  template <typename Editor>
  void PressSpecial(const Editor& editor, Typist& model, char step) {
    if (step == kRightArrow) {
      model.Press({VK_RIGHT, ScanOf(VK_RIGHT), false}, "Right");
      PressKey({VK_RIGHT, false, false, true}, [] {});
    } else if (step == kClick) {
      model.host().Handle({KeyEventKind::LeftButtonDown, VK_LBUTTON, 0, false, false});
      ClickInWindow(editor.edit);
    } else {
      model.PressActivationKey();
      PressLockKey(VK_SCROLL);
      ASSERT_TRUE(
          WaitUntil([&] { return hook_.ByPass() == model.host().settings.bypass; }, kTimeoutMs));
    }
    WaitUntil([&] { return editor.Text() == model.host().text; }, kTimeoutMs);
  }

  // Types the steps into a fresh editor with Tibetan input on, comparing
  // with the model after every key. Returns the editor's final text.
  template <typename Editor>
  std::u16string TypeSteps(KeyboardType kbd_type, const std::string& steps) {
    Editor editor;
    AtExit cleanup([&] {
      EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 1, kTimeoutMs));
      EXPECT_TRUE(editor.Close(kTimeoutMs));
    });
    EXPECT_TRUE(editor.Start(kTimeoutMs));
    EXPECT_TRUE(BringToForeground(editor.app.window, kTimeoutMs));
    hook_.SetKbdType(kbd_type);
    EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 0, kTimeoutMs));

    Typist model(kbd_type);
    for (char step : steps) {
      if (step == kRightArrow || step == kActivationKey || step == kClick) {
        PressSpecial(editor, model, step);
      } else {
        EXPECT_TRUE(editor.Type(step, model, kTimeoutMs)) << Readable(std::string(1, step));
      }
      EXPECT_EQ(Hex(editor.Text()), Hex(model.host().text))
          << "after step " << Readable(std::string(1, step)) << " of " << Readable(steps);
    }
    PingWindow(editor.edit);
    Sleep(50);
    const std::u16string text = editor.Text();
    EXPECT_EQ(Hex(text), Hex(model.host().text));
    return text;
  }

  template <typename Editor>
  void UndoInEveryLayout() {
    // JOLA: the aspirate goes and the halanta stacks the next letter.
    EXPECT_EQ(Hex(TypeSteps<Editor>(KeyboardType::Jola, "gah\bk bk. Sis\b\bis")),
              "U+0F42 U+0F90 U+0F0B U+0F56 U+0F40 U+0FB2 U+0F0B U+0F64 U+0F72 U+0F66");
    // ACIP: a restack undone; an undone vowel brings the halanta back.
    EXPECT_EQ(Hex(TypeSteps<Editor>(KeyboardType::Acip, "rny\ba ka\b\bga\n")),
              "U+0F62 U+0FA3 U+0F0B U+0F42 U+000A");
    // EWTS: the stacking vowel undone and typed again; past a reset key
    // Backspace erases as always.
    EXPECT_EQ(Hex(TypeSteps<Editor>(KeyboardType::Ewts, "rgya\ba rgyu\ba\nk\b\b")),
              "U+0F62 U+0F92 U+0FB1 U+0F0B U+0F62 U+0F92 U+0FB1");
  }

  template <typename Editor>
  void NoStrayHalanta() {
    const std::string sessions[] = {"bkra shis\nbde legs\n", "ka>k>", "bkra shis|", "k@ha",
                                    "ka k@ha"};
    for (const std::string& steps : sessions) {
      const std::u16string text = TypeSteps<Editor>(KeyboardType::Acip, steps);
      EXPECT_EQ(text.find(kHalanta), std::u16string::npos) << Readable(steps) << ": " << Hex(text);
    }
  }

  // A shortcut or a key that is no text in the middle of a syllable, in a
  // real editor: the text may have changed behind the syllable, which ends
  // there. Nothing the typist had is erased: the keys after it type what
  // they type on a fresh syllable after whatever the editor then shows. The
  // same keys with Tibetan input off are the control.
  struct ChangedBehind {
    const char* name;
    KeyboardType kbd_type;
    std::u16string initial;
    std::string before;
    InjectedKey key;
    std::string after;
  };

  template <typename Editor>
  void KeysAfterAChangeTypeAfresh() {
    constexpr InjectedKey kControlZ{'Z', false, true}, kControlV{'V', false, true};
    const ChangedBehind cases[] = {
        {"EWTS, Control+Z", KeyboardType::Ewts, u"ab", "bkr", kControlZ, "a"},
        {"EWTS, Control+V", KeyboardType::Ewts, u"xy", "k", kControlV, "h"},
        {"JOLA, Control+Z", KeyboardType::Jola, u"ab", "g", kControlZ, "H"},
        {"ACIP, Control+Home", KeyboardType::Acip, u"", "shis", {VK_HOME, false, true, true}, ""},
        {"ACIP, Control+End", KeyboardType::Acip, u"", "shis", {VK_END, false, true, true}, ""},
        {"ACIP, Control+Left", KeyboardType::Acip, u"", "shis", {VK_LEFT, false, true, true}, ""},
        {"ACIP, Control+C", KeyboardType::Acip, u"", "shis", {'C', false, true}, ""},
        {"ACIP, Escape", KeyboardType::Acip, u"", "shis", {VK_ESCAPE}, ""},
    };
    ASSERT_TRUE(PutTextOnClipboard(u"x"));
    for (const ChangedBehind& c : cases) {
      for (int32_t bypass : {0, 1}) {
        SCOPED_TRACE(std::string(c.name) + (bypass == 0 ? "" : ", Tibetan off"));
        Editor editor;
        AtExit cleanup([&] {
          EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 1, kTimeoutMs));
          editor.Discard();
          EXPECT_TRUE(editor.Close(kTimeoutMs));
        });
        ASSERT_TRUE(editor.Start(kTimeoutMs));
        ASSERT_TRUE(BringToForeground(editor.app.window, kTimeoutMs));
        SetWindowTextW(editor.edit, reinterpret_cast<const wchar_t*>(c.initial.c_str()));
        SendMessageW(editor.edit, EM_SETSEL, c.initial.size(), c.initial.size());
        hook_.SetKbdType(c.kbd_type);
        ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, bypass, kTimeoutMs));

        Typist model(c.kbd_type);
        model.host().settings.bypass = bypass;
        model.host().text = c.initial;
        for (char key : c.before) ASSERT_TRUE(editor.Type(key, model, kTimeoutMs)) << key;
        const std::u16string typed = editor.Text();
        PressKey(c.key, [&] { DrainQueued(editor.edit, 8); });
        PingWindow(editor.edit);
        Sleep(100);
        const std::u16string changed = editor.Text();
        if (c.after.empty() && bypass == 0) {
          // ACIP's open halanta after s was erased before the key.
          EXPECT_EQ(Hex(changed), Hex(typed.substr(0, typed.size() - 1)));
          EXPECT_EQ(typed.back(), kHalanta);
        }
        Typist fresh(c.kbd_type);
        fresh.host().settings.bypass = bypass;
        fresh.host().text = changed;
        for (char key : c.after) EXPECT_TRUE(editor.Type(key, fresh, kTimeoutMs)) << key;
        EXPECT_EQ(Hex(editor.Text()), Hex(fresh.host().text));
        EXPECT_EQ(Hex(editor.Text().substr(0, changed.size())), Hex(changed));
      }
    }
  }

  static HookLibrary hook_;
  static SuiteHook suite_hook_;
};

HookLibrary Corrections::hook_;
SuiteHook Corrections::suite_hook_;

TEST_F(Corrections, NotepadUndoesKeysOfTheSyllable) {
  UndoInEveryLayout<Notepad>();
}

TEST_F(Corrections, WordPadUndoesKeysOfTheSyllable) {
  UndoInEveryLayout<WordPad>();
}

TEST_F(Corrections, NotepadGetsNoStrayAcipHalanta) {
  NoStrayHalanta<Notepad>();
}

TEST_F(Corrections, WordPadGetsNoStrayAcipHalanta) {
  NoStrayHalanta<WordPad>();
}

TEST_F(Corrections, NotepadKeysAfterAChangeBehindTheSyllableTypeAfresh) {
  KeysAfterAChangeTypeAfresh<Notepad>();
}

TEST_F(Corrections, WordPadKeysAfterAChangeBehindTheSyllableTypeAfresh) {
  KeysAfterAChangeTypeAfresh<WordPad>();
}

// Editors whose window class the library cannot know, by the rules of the
// families of real editors: the Edit control's (erasing on WM_CHAR 8), that
// of the editors that erase on the Backspace key-down and Scintilla's.
TEST_F(Corrections, CharErasingEditorUndoesKeysOfTheSyllable) {
  UndoInEveryLayout<ModelledEditor<EditorRule::CharErasing>>();
}

TEST_F(Corrections, KeyErasingEditorUndoesKeysOfTheSyllable) {
  UndoInEveryLayout<ModelledEditor<EditorRule::KeyErasing>>();
}

TEST_F(Corrections, ScintillaRuleEditorUndoesKeysOfTheSyllable) {
  UndoInEveryLayout<ModelledEditor<EditorRule::Scintilla>>();
}

TEST_F(Corrections, CharErasingEditorGetsNoStrayAcipHalanta) {
  NoStrayHalanta<ModelledEditor<EditorRule::CharErasing>>();
}

TEST_F(Corrections, KeyErasingEditorGetsNoStrayAcipHalanta) {
  NoStrayHalanta<ModelledEditor<EditorRule::KeyErasing>>();
}

TEST_F(Corrections, ScintillaRuleEditorGetsNoStrayAcipHalanta) {
  NoStrayHalanta<ModelledEditor<EditorRule::Scintilla>>();
}

}  // namespace
