// Helpers for the hook library's tests under Wine: the live shared record of
// the loaded Varnex.dll, lock-key lights of this thread, and keys posted to
// this thread's own queue.
#pragma once

#include <windows.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "hooklib/library_internals.h"
#include "tests/hooklib/shared_section.h"

// Sets the toggle bit of a lock key as this thread sees it.
void SetLockLight(int virtual_key, bool on);

struct RetrievedMessage {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool operator==(const RetrievedMessage&) const = default;
};
void PrintTo(const RetrievedMessage& m, std::ostream* os);

// Posts a key-down (or key-up) of virtual_key to this thread's queue and
// returns every message the thread then retrieves, in order.
std::vector<RetrievedMessage> PostKey(UINT virtual_key, bool down);
std::vector<RetrievedMessage> DrainThreadQueue();
