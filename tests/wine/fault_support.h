// Shared by the fault tests and their peer process: the live shared record
// of the loaded Varnex.dll and the target's WM_CHAR record as text.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "hooklib/library_internals.h"
#include "tests/hooklib/shared_section.h"
#include "tests/wine/driver.h"

namespace varnex_fault {

using CharRecord = RecordingTarget::CharRecord;

using ::MappedSharedState;

// Whether the application's process is still alive.
bool Running(const AppProcess& app);

}  // namespace varnex_fault
