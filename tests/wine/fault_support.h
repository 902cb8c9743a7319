// Shared by the fault tests and their peer process: the live shared record
// of the loaded Varnex.dll and the recording target application.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hooklib/shared_state.h"
#include "tests/wine/driver.h"

namespace varnex_fault {

// The shared record as this process maps it (found through the section
// table of the loaded Varnex.dll), or null.
SharedHookState* MappedSharedState();

// One WM_CHAR as the target recorded it.
struct CharRecord {
  uint32_t unit;
  uint32_t data;
  bool operator==(const CharRecord&) const = default;
};
std::string Describe(const std::vector<CharRecord>& records);

// tests/wine/target_app.cpp, started and read from this process.
struct FaultTarget {
  AppProcess app;
  HWND text = nullptr;
  HWND log = nullptr;
  LRESULT markers = 0;

  bool Start(DWORD timeout_ms);
  bool Running() const;
  LRESULT Count(WPARAM what) const;
  // Presses the marker key and waits until the target has retrieved it, and
  // so everything that was queued before it.
  bool Settle(DWORD timeout_ms);
  std::u16string Text() const { return ReadWindowText(text); }
  std::vector<CharRecord> Log() const;
};

}  // namespace varnex_fault
