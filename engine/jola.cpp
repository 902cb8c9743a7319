#include "engine/jola.h"

#include "engine/combine.h"
#include "engine/keytable.h"

namespace varnex {

void ConvertToJola(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                   uint32_t* count) {
  LookupKeyText(shift, scan, output);
  *count = 0;
  // The context's length is found once and then kept up to date.
  const uint32_t length = CombineWithContextAt(context, TextLength(context), output, count);
  AppendToContextAt(context, length, output);
}

}  // namespace varnex
