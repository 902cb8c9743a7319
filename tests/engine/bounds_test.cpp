// The composers as the exports hand them any input: scan codes beyond the key
// table, contexts without a terminator; the erasure bound; and the keys that
// always pass (extended and numeric-keypad keys).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/acip.h"
#include "engine/context.h"
#include "engine/jola.h"
#include "engine/translator.h"
#include "typing.h"

using namespace varnex;

namespace {

using varnex::test::ContextText;
using varnex::test::Hex;

constexpr uint16_t kLetterKa = 0x0F40;
constexpr uint16_t kLetterGa = 0x0F42;
constexpr uint32_t kScanG = 34;
constexpr uint32_t kScanSlash = 53;
constexpr uint32_t kVkDivide = 0x6F;

struct NamedComposer {
  const char* name;
  Composer* compose;
};
constexpr NamedComposer kComposers[] = {{"JOLA", &ConvertToJola}, {"ACIP", &ConvertToAcip}};

TEST(ComposerInput, ScanCodesBeyondTheTableTypeNothing) {
  for (const NamedComposer& composer : kComposers) {
    for (uint32_t scan : {58u, 59u, 127u, 0x10000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
      for (int32_t shift : {0, 1, -5}) {
        SCOPED_TRACE(std::string(composer.name) + " scan " + std::to_string(scan) + " shift " +
                     std::to_string(shift));
        ResetAcipState();
        uint16_t context[kContextCapacity] = {kLetterKa, 0};
        uint16_t output[kOutputBufferUnits];
        for (uint16_t& unit : output) unit = 0xFFFF;
        uint32_t count = 77;
        composer.compose(shift, scan, context, output, &count);
        EXPECT_EQ(output[0], 0);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(context[0], kLetterKa);
        EXPECT_EQ(context[1], 0);
      }
    }
  }
}

TEST(ComposerInput, ContextWithoutTerminatorIsReadNoFurtherThanItsCapacity) {
  // The buffer ends right after its 98 units (AddressSanitizer reports any
  // read beyond it); none of them is a terminator.
  for (const NamedComposer& composer : kComposers) {
    SCOPED_TRACE(composer.name);
    ResetAcipState();
    std::unique_ptr<uint16_t[]> context(new uint16_t[kContextCapacity]);
    for (uint32_t i = 0; i < kContextCapacity; ++i) context[i] = kLetterKa;
    uint16_t output[kOutputBufferUnits] = {};
    uint32_t count = 0;
    composer.compose(0, kScanG, context.get(), output, &count);
    EXPECT_EQ(count, 0u);
    ASSERT_NE(output[0], 0);
    // The newest units are kept and the context ends inside its capacity.
    const uint32_t length = TextLength(context.get());
    ASSERT_LT(length, kContextCapacity);
    EXPECT_EQ(context[length], 0);
    EXPECT_EQ(context[length - 1], output[TextLength(output) - 1]);
  }
}

TEST(ContextBounds, ErasureIsCutToTheLength) {
  struct Case {
    uint32_t length_claimed;
    uint32_t count;
    const char16_t* left;
  };
  const Case cases[] = {
      {2, 1, u"\u0F40"},  // an ordinary erasure
      {2, 2, u""},        // all of it
      {2, 5, u""},        // more than there is: everything, and nothing before it
      {0, 1, u""},        // from an empty context
  };
  for (const Case& c : cases) {
    uint16_t context[kContextCapacity] = {kLetterKa, kLetterGa, 0};
    TruncateEnd(context, c.length_claimed, c.count);
    std::u16string left;
    for (const uint16_t* u = context; *u != 0; ++u) left.push_back(static_cast<char16_t>(*u));
    EXPECT_EQ(Hex(left), Hex(c.left)) << c.length_claimed << " - " << c.count;
  }
  // A length beyond the capacity is taken as the capacity's.
  uint16_t full[kContextCapacity];
  for (uint16_t& unit : full) unit = kLetterKa;
  TruncateEnd(full, 5000, 1);
  EXPECT_EQ(full[kContextMaxText - 1], 0);
  EXPECT_EQ(full[kContextMaxText - 2], kLetterKa);
}

// Keypad / maps to the scan code of the / key, which types a shad. The
// keypad's key types its own character into the application, which ends the
// syllable.
TEST(KeypadKeys, ExtendedKeysPassAndEndTheSyllable) {
  for (KeyboardType kbd_type : {KeyboardType::Jola, KeyboardType::Acip}) {
    Typist typist(kbd_type);
    typist.Type(U"g", nullptr);
    const std::u16string syllable = ContextText();
    ASSERT_FALSE(syllable.empty());
    EditorModel& host = typist.host();
    const int sends = host.send_calls;
    KeyEvent divide{KeyEventKind::KeyDown, kVkDivide, kScanSlash, false, false};
    divide.extended = true;
    // ACIP's open halanta after g is erased in front of the key.
    EXPECT_EQ(host.Handle(divide),
              kbd_type == KeyboardType::Acip ? HookVerdict::EndChain : HookVerdict::PassOn);
    EXPECT_EQ(host.erase_before_calls, kbd_type == KeyboardType::Acip ? 1 : 0);
    divide.kind = KeyEventKind::KeyUp;
    EXPECT_EQ(host.Handle(divide), HookVerdict::PassOn);
    EXPECT_EQ(host.send_calls, sends);
    EXPECT_EQ(host.replace_key_up_calls, 1);  // the g's own key-up only
    EXPECT_EQ(ContextText(), u"");
    // The / key itself is still translated.
    divide.kind = KeyEventKind::KeyDown;
    divide.virtual_key = 0xBF;
    divide.extended = false;
    EXPECT_EQ(host.Handle(divide), HookVerdict::EndChain);
    EXPECT_EQ(host.send_calls, sends + 1);
  }
}

}  // namespace
