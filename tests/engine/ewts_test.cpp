#include "engine/ewts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/context.h"
#include "typing.h"

using namespace varnex;

namespace {

using varnex::test::Hex;
using varnex::test::TypeKeys;
using Trace = std::vector<std::string>;

std::u16string Convert(std::string_view keys) {
  uint16_t units[512];
  const uint32_t length =
      ConvertEwtsText(keys.data(), static_cast<uint32_t>(keys.size()), units, 512);
  return std::u16string(units, units + length);
}

std::u16string Typed(std::string_view keys) {
  Typist typist(KeyboardType::Ewts);
  TypeKeys(typist, keys);
  return typist.host().text;
}

TEST(EwtsComposerTest, KeySequences) {
  const struct {
    const char* keys;
    Trace trace;
  } cases[] = {
      // A longer token replaces the shorter one's letter.
      {"kha", {"0 0F40 | 0F40", "1 0F41 | 0F41", "0 | 0F41"}},
      {"tsh", {"0 0F4F | 0F4F", "1 0F59 | 0F59", "1 0F5A | 0F5A"}},
      // Letters stand side by side until the vowel makes them one stack.
      {"rgya",
       {"0 0F62 | 0F62", "0 0F42 | 0F62 0F42", "0 0F61 | 0F62 0F42 0F61",
        "2 0F92 0FB1 | 0F62 0F92 0FB1"}},
      {"bsgru",
       {"0 0F56 | 0F56", "0 0F66 | 0F56 0F66", "0 0F42 | 0F56 0F66 0F42",
        "0 0F62 | 0F56 0F66 0F42 0F62", "2 0F92 0FB2 0F74 | 0F56 0F66 0F92 0FB2 0F74"}},
      // "." keeps the prefix apart; "a" types nothing after a consonant.
      {"g.ya", {"0 0F42 | 0F42", "0 | 0F42", "0 0F61 | 0F42 0F61", "0 | 0F42 0F61"}},
      {"kai", {"0 0F40 | 0F40", "0 | 0F40", "0 0F7B | 0F40 0F7B"}},
      // Characters that begin a token stand for themselves until it is whole.
      {"k-i", {"0 0F40 | 0F40", "0 002D | 0F40 002D", "1 0F80 | 0F40 0F80"}},
      {"ka~M`",
       {"0 0F40 | 0F40", "0 | 0F40", "0 007E | 0F40 007E", "1 0F83 | 0F40 0F83",
        "1 0F82 | 0F40 0F82"}},
      {"-sh", {"0 002D | 002D", "0 0F66 | 002D 0F66", "2 0F65 | 0F65"}},
      // The tsheg ends the syllable: the next one starts with an empty context.
      {"ka ka", {"0 0F40 | 0F40", "0 | 0F40", "0 0F0B | ", "0 0F40 | 0F40", "0 | 0F40"}},
      // A shad may still become a double shad, and a space after it is a
      // space, so it ends the syllable only when the next key comes.
      {"ka// ",
       {"0 0F40 | 0F40", "0 | 0F40", "0 0F0D | 0F40 0F0D", "1 0F0E | 0F40 0F0E", "0 0020 | "}},
      {"ka/k", {"0 0F40 | 0F40", "0 | 0F40", "0 0F0D | 0F40 0F0D", "0 0F40 | 0F40"}},
  };
  for (const auto& c : cases) EXPECT_EQ(TypeKeys(KeyboardType::Ewts, c.keys), c.trace) << c.keys;
}

TEST(EwtsComposerTest, StandardWords) {
  const struct {
    const char* keys;
    std::u16string text;
  } cases[] = {
      {"bsgrubs", u"བསྒྲུབས"},
      {"brlabs", u"བརླབས"},  // la is subjoined to one letter only: b, r+la
      {"g.yag", u"གཡག"},
      {"gyag", u"གྱག"},
      {"bkra shis bde legs/", u"བཀྲ་ཤིས་བདེ་ལེགས།"},
      {"yin/ bod// nga /", u"ཡིན། བོད༎ ང་།"},  // after a shad a space, elsewhere a tsheg
      {"sangs rgyas", u"སངས་རྒྱས"},
      {"'phrin las", u"འཕྲིན་ལས"},
      {"dbang phyug", u"དབང་ཕྱུག"},
      {"skyes", u"སྐྱེས"},
      {"rdo rje", u"རྡོ་རྗེ"},
      {"khyi'i", u"ཁྱིའི"},
      // Vowels, on a consonant and alone, and the long and reversed forms.
      {"a A i I u U e ai o au -i -I", u"ཨ་ཨཱ་ཨི་ཨཱི་ཨུ་ཨཱུ་ཨེ་ཨཻ་ཨོ་ཨཽ་ཨྀ་ཨཱྀ"},
      {"kA kI kU k-I", u"ཀཱ་ཀཱི་ཀཱུ་ཀཱྀ"},
      {"r-i r-I l-i l-I kr-i", u"རྀ་རཱྀ་ལྀ་ལཱྀ་ཀྲྀ"},
      // Sanskrit letters, written decomposed.
      {"Ta Tha Da Na Sha", u"ཊ་ཋ་ཌ་ཎ་ཥ"},
      {"gha dha bha dzha Dha",
       u"\u0F42\u0FB7\u0F0B\u0F51\u0FB7\u0F0B\u0F56\u0FB7\u0F0B\u0F5B\u0FB7"
       u"\u0F0B\u0F4C\u0FB7"},
      {"kSha k+Sha", u"\u0F40\u0FB5\u0F0B\u0F40\u0FB5"},
      {"-ta -tha -da -na -sha", u"ཊ་ཋ་ཌ་ཎ་ཥ"},
      {"fa va", u"\u0F55\u0F39\u0F0B\u0F56\u0F39"},
      // "+" stacks what the syllable rules would not.
      {"k+ya", u"ཀྱ"},
      {"p+t+ra", u"པྟྲ"},
      {"badz+ra", u"བཛྲ"},
      // Marks.
      {"oM hUM hrIH", u"ཨོཾ་ཧཱུཾ་ཧྲཱིཿ"},
      {"ka~M ka~M` kaX ka~X ka? ka& k^a", u"ཀྃ་ཀྂ་ཀ༷་ཀ༵་ཀ྄་ཀ྅་ཀ༹"},
      // Punctuation and digits.
      {"0123456789", u"༠༡༢༣༤༥༦༧༨༩"},
      {"ka*ka/ka//ka;ka|ka!ka:ka_ka=", u"ཀ༌ཀ།ཀ༎ཀ༏ཀ༑ཀ༈ཀ༔ཀ ཀ༴"},
      {"@#$%<>()", u"༄༅༆༇༺༻༼༽"},
      // No token: typed as it is.
      {"q,ka", u"q,ཀ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(Typed(c.keys)), Hex(c.text)) << c.keys;
    EXPECT_EQ(Hex(Convert(c.keys)), Hex(c.text)) << c.keys;
  }
}

// "[" ... "]" and "\\u", "\\U" as m17n's bo-ewts types them live (bench/m17n_compare.cpp
// --escapes compares the two); "\b" is Backspace, "\n" Enter.
TEST(EwtsComposerTest, LatinTextAndEscapes) {
  const struct {
    const char* keys;
    std::u16string text;
  } cases[] = {
      {"[Latin 1, 2]", u"Latin 1, 2"},
      {"ka[abc]ka", u"\u0F40abc\u0F40"},    // the syllable before "[" stays as it is
      {"g[]y", u"\u0F42\u0F61"},            // and nothing after "]" stacks onto it
      {"[a\\u0F40 [b]]", u"a\\u0F40 [b]"},  // inside, every key is typed as it is
      {"[ab", u"ab"},
      {"ka]", u"\u0F40]"},
      {"\\u0F40 \\u0f72", u"\u0F40\u0F0B\u0F72"},
      {"ka\\u0F72", u"\u0F40\u0F72"},  // the code point joins no syllable
      {"\\U00000F40\\U0001F600", u"\u0F40\U0001F600"},
      {"\\u0F4", u"\\u0F4"},         // unfinished: shown as typed
      {"\\u0f4k", u"\\u0F4\u0F40"},  // a key that is no digit ends it, digits in capitals
      {"\\u[a]", u"\\ua"},
      {"\\k\\ \\[\\\\", u"k [\\"},            // backslash and another key: that key
      {"\\u0000\\uD800", u"\\u0000\\uD800"},  // no character: left as typed
      {"ka\\\n", u"\u0F40\n"},                // a syllable that ends drops a lone backslash
      // Backspace steps back inside, and out of the escape.
      {"[ab\bc]d", u"ac\u0F51"},
      {"\\u0F4\b1", u"\\u0F1"},
      {"\\u0F41\b", u"\\u0F4"},
      {"ka[\bi", u"\u0F40\u0F7B"},  // "kai": the syllable is open again
      {"[a]\bb", u"ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(Typed(c.keys)), Hex(c.text)) << c.keys;
  // The syllable rules take the keys after an escape again.
  EXPECT_EQ(Hex(Typed("[x] bsgrubs")), Hex(u"x"
                                           u"\u0F0B"
                                           u"བསྒྲུབས"));
}

// After every key the editor shows the conversion of everything typed so
// far: re-typing only the changed tail and ending syllables at cuts never
// loses or keeps anything the whole conversion would not.
TEST(EwtsComposerTest, ScreenAlwaysEqualsTheWholeConversion) {
  const std::string alphabet = "kgrsywlbdmnpthz'aiuAIeoM~`+.-?H^S/ /_*0";
  std::mt19937 random(13);
  for (int round = 0; round < 2000; ++round) {
    Typist typist(KeyboardType::Ewts);
    std::string keys;
    for (int k = 0; k < 40; ++k) {
      // A space at least every ten keys keeps syllables within what the
      // composer keeps open.
      const char key = k % 10 == 9 ? ' ' : alphabet[random() % alphabet.size()];
      keys += key;
      TypeKeys(typist, std::string(1, key));
      ASSERT_EQ(Hex(typist.host().text), Hex(Convert(keys))) << keys;
    }
  }
}

TEST(EwtsComposerTest, SyllableStartsAfreshWhenTheContextChanged) {
  Typist typist(KeyboardType::Ewts);
  TypeKeys(typist, "k");
  const KeyEvent click{KeyEventKind::LeftButtonDown, 1, 0, false, false};
  typist.host().Handle(click);
  EXPECT_EQ(TypeKeys(typist, "h"), (Trace{"0 0F67 | 0F67"}));  // HA, not KHA

  // Typed with another layout in between: its text stays, nothing is erased,
  // and the keys after the switch begin a syllable of their own.
  Typist mixed(KeyboardType::Ewts);
  TypeKeys(mixed, "rg");
  mixed.host().settings.kbd_type = StoredNumber(KeyboardType::Jola);
  TypeKeys(mixed, "a");  // the JOLA halanta
  mixed.host().settings.kbd_type = StoredNumber(KeyboardType::Ewts);
  EXPECT_EQ(TypeKeys(mixed, "ya"), (Trace{"0 0F61 | 0F61", "0 | 0F61"}));
  EXPECT_EQ(Hex(mixed.host().text), "0F62 0F42 0F84 0F61");
}

TEST(EwtsComposerTest, EndlessSyllableStaysWithinTheContext) {
  Typist typist(KeyboardType::Ewts);
  const std::string keys(200, 'k');
  const Trace trace = TypeKeys(typist, keys);
  for (const std::string& step : trace) EXPECT_EQ(step.substr(0, 2), "0 ") << step;
  EXPECT_EQ(typist.host().text, std::u16string(200, u'\u0F40'));
  EXPECT_LE(TextLength(SyllableContext), kContextMaxText);
}

TEST(EwtsComposerTest, LabellingCallsWithFreshContexts) {
  ResetEwtsState();
  const struct {
    int32_t shift;
    uint32_t scan;
    std::u16string output;
  } cases[] = {
      {0, 37, u"\u0F40"},        // k
      {0, 23, u"\u0F68\u0F72"},  // i sits on LETTER A
      {0, 53, u"\u0F0D"},        // /
      {1, 50, u"M"},             // a mark with no stack: as typed
      {0, 16, u"q"},             // no token
      {0, 14, u""},              // Backspace has no character
      {0, 53, u"\u0F0D"},        // the same again: every call starts afresh
  };
  for (const auto& c : cases) {
    uint16_t context[kContextCapacity] = {};
    uint16_t output[kOutputBufferUnits] = {};
    uint32_t count = 99;
    ConvertToEwts(c.shift, c.scan, context, output, &count);
    EXPECT_EQ(Hex(std::u16string(output, output + TextLength(output))), Hex(c.output)) << c.scan;
    EXPECT_EQ(count, 0u) << c.scan;
  }
}

TEST(EwtsTableTest, KeysUniqueAndSubjoinedFormsFollowUnicode) {
  for (int row = 0; row < kEwtsRows; ++row) {
    const EwtsTableRow& r = EwtsTable[row];
    ASSERT_GE(std::strlen(r.key), 1u) << row;
    ASSERT_LE(std::strlen(r.key), 4u) << row;
    for (int other = 0; other < row; ++other) EXPECT_STRNE(r.key, EwtsTable[other].key);
    if (r.kind != EwtsKind::Consonant || r.subjoined[0] == 0) continue;
    // Unicode puts each subjoined letter 0x50 after its letter, except for
    // the fixed-form WA, YA and RA.
    const bool fixed_form = std::strchr("WYR", r.key[0]) != nullptr && r.key[1] == 0;
    if (!fixed_form) {
      EXPECT_EQ(r.subjoined[0], r.text[0] + 0x50) << r.key;
    }
    EXPECT_EQ(r.subjoined[1], r.text[1]) << r.key;
  }
}

TEST(EwtsTableTest, LookupTakesTheLongestToken) {
  const struct {
    const char* keys;
    const char* token;  // nullptr: no token
    uint32_t length;
  } cases[] = {
      {"tsha", "tsh", 3}, {"tsa", "ts", 2},  {"dz+ha", "dz+h", 4}, {"-d+h", "-d+h", 4},
      {"-s", nullptr, 1}, {"kSh", "kSh", 3}, {"kS", "k", 1},       {"~M`", "~M`", 3},
      {"//", "//", 2},    {"q", nullptr, 1},
  };
  for (const auto& c : cases) {
    uint32_t length = 0;
    const int row = LookupEwtsToken(c.keys, static_cast<uint32_t>(std::strlen(c.keys)), &length);
    EXPECT_EQ(length, c.length) << c.keys;
    if (c.token == nullptr) {
      EXPECT_EQ(row, -1) << c.keys;
    } else {
      ASSERT_GE(row, 0) << c.keys;
      EXPECT_STREQ(EwtsTable[row].key, c.token);
    }
  }
  uint32_t length = 0;
  EXPECT_EQ(LookupEwtsToken("kh", 1, &length), LookupEwtsToken("k", 1, &length));  // bounded
}

}  // namespace
