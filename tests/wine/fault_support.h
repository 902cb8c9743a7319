// Shared by the fault tests and their peer process: the live shared record
// of the loaded Varnex.dll and the target's WM_CHAR record as text.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "hooklib/shared_state.h"
#include "tests/wine/driver.h"

namespace varnex_fault {

using CharRecord = RecordingTarget::CharRecord;

// The shared record as this process maps it (found through the section
// table of the loaded Varnex.dll), or null.
SharedHookState* MappedSharedState();

// "wwww:data" for each record, space separated.
std::string Describe(const std::vector<CharRecord>& records);

// Whether the application's process is still alive.
bool Running(const AppProcess& app);

}  // namespace varnex_fault
