#include "engine/jola.h"

#include "engine/combine.h"
#include "engine/keytable.h"

namespace varnex {

void ConvertToJola(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                   uint32_t* count) {
  LookupKeyText(shift, scan, output);
  *count = 0;
  CombineWithContext(context, output, count);
  AppendToContext(context, output);
}

}  // namespace varnex
