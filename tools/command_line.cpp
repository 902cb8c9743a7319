#include "tools/command_line.h"

#include <iostream>

namespace varnex {

int UsageError(PrintFunction print_usage) {
  print_usage(std::cerr);
  return kUsageError;
}

int Answer(PrintFunction print) {
  print(std::cout);
  std::cout.flush();
  return std::cout ? 0 : kOutputError;
}

}  // namespace varnex
