#pragma once
// The running program's own file, from which it finds the data installed with it.

#include <unistd.h>

#include <string>

namespace ql::servers {

inline std::string executablePath(const char *argv0)
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string(argv0);
}

} // namespace ql::servers
