// The platform-free parts of the manager's 32-bit helper: reading the
// manager's process id from the helper's command line.
#include <gtest/gtest.h>

#include <string>

#include "helper32/protocol.h"

namespace {

TEST(HelperCommandLine, GivesTheManagersProcessIdAfterTheProgram) {
  struct Case {
    const char16_t* command_line;
    bool valid;
    uint32_t id;
  };
  const Case cases[] = {
      {u"\"C:\\Program Files\\Varnex\\VarnexHelper32.exe\" 1234", true, 1234},
      {u"VarnexHelper32.exe 56", true, 56},
      {u"VarnexHelper32.exe\t 4294967295  ", true, 4294967295u},
      {u"\"a b\"7", true, 7},
      {u"VarnexHelper32.exe", false, 0},
      {u"\"C:\\Program Files\\Varnex\\VarnexHelper32.exe\"", false, 0},
      {u"VarnexHelper32.exe 0", false, 0},
      {u"VarnexHelper32.exe 4294967296", false, 0},
      {u"VarnexHelper32.exe 99999999999999999999999", false, 0},
      {u"VarnexHelper32.exe 12 34", false, 0},
      {u"VarnexHelper32.exe 12x", false, 0},
      {u"VarnexHelper32.exe -5", false, 0},
      {u"\"VarnexHelper32.exe 12", false, 0},
      {u"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    uint32_t id = 77;
    EXPECT_EQ(helper32::ParseManagerProcessId(c.command_line, &id), c.valid);
    EXPECT_EQ(id, c.valid ? c.id : 77u) << "left alone unless valid";
  }
  uint32_t id = 0;
  EXPECT_FALSE(helper32::ParseManagerProcessId(nullptr, &id));
}

}  // namespace
