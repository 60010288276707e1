/*
 * Passes POSIX arguments through unchanged and leaves the streams untouched.
 */
#include "console.h"

namespace ql::cli {

std::vector<std::string> utf8Arguments(int argc, char **argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

void setUpStandardStreams() { }

} // namespace ql::cli
