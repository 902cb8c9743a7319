// What the command-line tools share: how a wrong command line and a question
// (--help, --version) are answered.
#pragma once

#include <ostream>

namespace varnex {

using PrintFunction = void (*)(std::ostream&);

// The exit status of a wrong command line.
inline constexpr int kUsageError = 2;
// The exit status when standard output cannot be written.
inline constexpr int kOutputError = 1;

// A wrong command line: the usage on standard error; returns kUsageError.
int UsageError(PrintFunction print_usage);

// Asked for on the command line: the answer on standard output, which may
// be closed; returns 0, or kOutputError when it could not be written.
int Answer(PrintFunction print);

}  // namespace varnex
