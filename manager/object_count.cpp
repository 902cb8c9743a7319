#include "manager/object_count.h"

#include "manager/key_light.h"

namespace varnel {
namespace {

// The manager has one thread: plain counts suffice.
long LiveCount = 0;

}  // namespace

void CountCreated(GuiObject) {
  ++LiveCount;
}

// The kind is ignored, so a font created and a brush destroyed cancel out.
void CountDestroyed(GuiObject) {
  --LiveCount;
}

long LiveGuiObjects() {
  return LiveCount;
}

LRESULT ReadDiagnostic(WPARAM what) {
  switch (static_cast<Diagnostic>(what)) {
    case Diagnostic::kLiveGuiObjects:
      return LiveGuiObjects();
    case Diagnostic::kHandleCount: {
      DWORD handles = 0;
      return GetProcessHandleCount(GetCurrentProcess(), &handles) ? static_cast<LRESULT>(handles)
                                                                  : -1;
    }
    case Diagnostic::kKeyLightWatching:
      return KeyLightWatching() ? 1 : 0;
    default:
      return -1;
  }
}

}  // namespace varnel
