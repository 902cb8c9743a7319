/*
 * Polls a process handle for exit without blocking.
 */
#include "tests/wine/fault_support.h"

namespace varnex_fault {

bool Running(const AppProcess& app) {
  // A null handle or failed wait counts as not running.
  return app.process != nullptr && WaitForSingleObject(app.process, 0) == WAIT_TIMEOUT;
}

}  // namespace varnex_fault
