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

// What the hook sends, spelled out here rather than taken from the library:
// a typed unit, and the three messages of one of its Backspace presses (bits
// 25 and 26 mark them; a loop that calls no TranslateMessage sees no echo).
inline constexpr LPARAM kBackspaceData = 0xE0001;
inline constexpr LPARAM kErasureDownData = kBackspaceData | (LPARAM{1} << 25);
inline constexpr LPARAM kErasureUpData = kErasureDownData | LPARAM{0xC0000000};
inline RetrievedMessage Char(WPARAM unit, LPARAM data = 1) {
  return {WM_CHAR, unit, data};
}
inline const RetrievedMessage kErasureDown{WM_KEYDOWN, VK_BACK, kErasureDownData};
inline const RetrievedMessage kErasureChar{WM_CHAR, 8, kBackspaceData | (LPARAM{1} << 26)};
inline const RetrievedMessage kErasureUp{WM_KEYUP, VK_BACK, kErasureUpData};
inline const RetrievedMessage kNull{WM_NULL, 0, 0};

// Posts a key-down (or key-up) of virtual_key to this thread's queue and
// returns every message the thread then retrieves, in order.
std::vector<RetrievedMessage> PostKey(UINT virtual_key, bool down);
std::vector<RetrievedMessage> DrainThreadQueue();
