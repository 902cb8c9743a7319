#include "engine/text_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/utf8.h"
#include "typing.h"

using namespace varnex;

namespace {

using varnex::test::Hex;

struct Named {
  char32_t code_point;
  uint64_t line;
  uint64_t column;
  bool operator==(const Named&) const = default;
};

struct Collected final : TextKeySink {
  std::vector<TextKey> keys;
  std::vector<Named> untypeable;
  void Key(const TextKey& key) override { keys.push_back(key); }
  void Untypeable(char32_t code_point, uint64_t line, uint64_t column) override {
    untypeable.push_back({code_point, line, column});
  }
  std::string Characters() const {
    std::string characters;
    for (const TextKey& key : keys) characters += key.character;
    return characters;
  }
};

Collected KeysOf(int32_t kbd_type, bool digits, std::u32string_view text) {
  Collected sink;
  TextKeys text_keys(kbd_type, digits, sink);
  for (char32_t c : text) text_keys.Put(c);
  text_keys.Finish();
  return sink;
}

// What the editor model holds after the keys, typed through the translator.
std::u16string TypedBack(int32_t kbd_type, bool digits, const std::vector<TextKey>& keys) {
  Typist typist(kbd_type);
  typist.host().settings.tibetan_digits = digits ? 1 : 0;
  for (const TextKey& key : keys) {
    typist.Press({UsVirtualKey(key.scan_code), key.scan_code, key.shift},
                 std::string(1, key.character));
  }
  return typist.text();
}

TEST(TextKeysTest, KeysTypeTheTextBackInEveryKeyboardType) {
  const std::u32string texts[] = {
      U"བཀྲ་ཤིས་བདེ་ལེགས།",
      U"སངས་རྒྱས། བསྒྲུབས།\nཀ་ཁ་ག་ང་\n\nཨོཾ་ཧུཾ།",  // lines, and an empty one
      U"གཡག་གྱག་ཁྱིའི་འཕྲིན",                    // a prefix apart and stacked
      U"ཀཻ་ཀཽ་ཀཱ",                            // signs that two keys make in some layouts
  };
  for (const KeyboardTypeRow& row : kKeyboardTypes) {
    const int32_t kbd_type = row.stored;
    for (const std::u32string& text : texts) {
      const Collected found = KeysOf(kbd_type, false, text);
      EXPECT_TRUE(found.untypeable.empty()) << kbd_type << " " << Hex(EncodeUtf16(text));
      EXPECT_EQ(Hex(TypedBack(kbd_type, false, found.keys)), Hex(EncodeUtf16(text)))
          << kbd_type << " keys " << found.Characters();
    }
  }
}

TEST(TextKeysTest, KeysAreTheUsualOnes) {
  const struct {
    int32_t kbd_type;
    std::u32string text;
    std::string keys;
  } cases[] = {
      {2, U"བཀྲ་ཤིས་བདེ་ལེགས།", "bkra shis bde legs/"},
      {2, U"ཡིན། བོད༎", "yin/ bod//"},
      {2, U"ཀེེ", "ke+e"},  // not "kee": that is two tokens of no stack
      {1, U"ཁ་", "kh "},
      {1, U"ཀ", "ka"},     // the text ends: "a" settles the consonant
      {1, U"ཀ\n", "k\n"},  // Enter settles it too
      {0, U"ཀྲ", "k."},
      {3, U"གྷ", "gH"},  // TCRC's subjoined HA stays apart
  };
  for (const auto& c : cases) {
    const Collected found = KeysOf(c.kbd_type, false, c.text);
    EXPECT_EQ(found.Characters(), c.keys) << c.kbd_type << " " << Hex(EncodeUtf16(c.text));
    EXPECT_TRUE(found.untypeable.empty());
  }
}

TEST(TextKeysTest, EwtsTypesWhatNoSyllableHolds) {
  // Latin text, a shad with a tsheg after it, two shads, a character beyond
  // the BMP: brackets and escapes type them.
  const std::u32string text = U"ཀ་ Latin 1.། ་།།\U0001F600";
  const Collected found = KeysOf(2, false, text);
  EXPECT_TRUE(found.untypeable.empty());
  EXPECT_EQ(Hex(TypedBack(2, false, found.keys)), Hex(EncodeUtf16(text))) << found.Characters();
}

TEST(TextKeysTest, NamesWhatNoKeyTypesAndTypesTheRest) {
  // JOLA without the Tibetan digits setting has no key for them, and no
  // layout but EWTS one for a character beyond the BMP; JOLA always makes
  // GHA of GA and a subjoined HA, and puts TSHEG BSTAR before a shad after
  // NGA.
  const std::u32string text = U"ཀ་\nཁ༢ག\r\nང\U0001F600ཅ\n\u0F42\u0FB7 ང།";
  const Collected found = KeysOf(0, false, text);
  EXPECT_EQ(found.untypeable,
            (std::vector<Named>{{0x0F22, 2, 2}, {0x1F600, 3, 2}, {0x0FB7, 4, 2}, {0x0F0D, 4, 5}}));
  EXPECT_EQ(Hex(TypedBack(0, false, found.keys)), Hex(u"ཀ་\nཁག\nངཅ\n\u0F42 ང"));
  // With the setting, the digit has its key.
  const Collected digits = KeysOf(0, true, U"ཁ༢ག");
  EXPECT_TRUE(digits.untypeable.empty());
  EXPECT_EQ(Hex(TypedBack(0, true, digits.keys)), Hex(u"ཁ༢ག"));
}

TEST(TextKeysTest, HandsOutEachSyllableWhenItEnds) {
  Collected sink;
  TextKeys text_keys(2, false, sink);
  for (char32_t c : std::u32string_view(U"བོད་")) text_keys.Put(c);
  EXPECT_TRUE(sink.keys.empty());  // a following mark may still belong to it
  text_keys.Put(U'ཀ');
  EXPECT_EQ(sink.Characters(), "bod ");
  text_keys.Finish();
  EXPECT_EQ(sink.Characters(), "bod k");
}

}  // namespace
