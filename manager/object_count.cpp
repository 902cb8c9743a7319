#include "manager/object_count.h"

namespace varnel {
namespace {

// The manager has one thread: plain counts suffice.
long LiveCount = 0;

}  // namespace

void CountCreated(GuiObject) {
  ++LiveCount;
}

void CountDestroyed(GuiObject) {
  --LiveCount;
}

long LiveGuiObjects() {
  return LiveCount;
}

}  // namespace varnel
