// A running count of the GDI and USER objects that the manager creates and
// destroys (fonts, brushes, icons, bitmaps, menus). Under Wine the system's
// own per-process counters (GetGuiResources) are stubs, so a long test reads
// this one instead: it must come back to its value after any number of
// refreshes, switches and menus.
#pragma once

#include <windows.h>

namespace varnel {

enum class GuiObject { Font, Brush, Icon, Bitmap, Menu };

// Call once for each object made (only when the handle is not null) and once
// for each object released.
void CountCreated(GuiObject kind);
void CountDestroyed(GuiObject kind);

// Objects created minus destroyed, over all kinds.
long LiveGuiObjects();

// The registered message "VarnelDiagnostics", sent to the keyboard window by
// long-running tests: wParam 0 answers LiveGuiObjects(), 1 the process's
// kernel handle count (GetProcessHandleCount), 2 whether the chart's key
// light watches the keyboard (1) or not (0). It reports and changes nothing.
inline constexpr const wchar_t* kDiagnosticsMessageName = L"VarnelDiagnostics";
enum class Diagnostic : WPARAM { kLiveGuiObjects = 0, kHandleCount = 1, kKeyLightWatching = 2 };
LRESULT ReadDiagnostic(WPARAM what);

}  // namespace varnel
