#include "files/wholefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ql::engine::files {
namespace {

// Opens `path` for reading when it is a regular file of at most `limit` bytes: -1 with the
// fault set otherwise. Opened without blocking, since opening a FIFO for reading waits for a
// writer; the flag is of no account for the reads of a regular file.
int openRegularFile(const std::filesystem::path &path, std::uint64_t limit, WholeFile &out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        out.fault = ReadFault::CannotOpen;
        out.systemError = errno;
        return -1;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        out.fault = ReadFault::CannotRead;
        out.systemError = errno;
    } else if (!S_ISREG(info.st_mode)) {
        out.fault = ReadFault::NotRegularFile;
    } else if (static_cast<std::uint64_t>(info.st_size) > limit) {
        out.fault = ReadFault::TooLarge;
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

} // namespace

WholeFile readWholeFile(const std::filesystem::path &path, std::uint64_t limit)
{
    WholeFile out;
    const int fd = openRegularFile(path, limit, out);
    if (fd < 0)
        return out;
    // The file may grow while it is read: at most one byte past the limit is taken.
    char buffer[64 * 1024];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.fault = ReadFault::CannotRead;
            out.systemError = errno;
            break;
        }
        if (n == 0)
            break;
        out.bytes.append(buffer, static_cast<std::size_t>(n));
        if (out.bytes.size() > limit) {
            out.fault = ReadFault::TooLarge;
            break;
        }
    }
    ::close(fd);
    if (out.fault)
        out.bytes = std::string();
    return out;
}

std::string readFaultText(const WholeFile &file, std::uint64_t limit)
{
    if (!file.fault)
        return {};
    switch (*file.fault) {
    case ReadFault::CannotOpen:
        return "cannot be opened (" + std::string(std::strerror(file.systemError)) + ")";
    case ReadFault::NotRegularFile:
        return "is not a regular file";
    case ReadFault::TooLarge:
        return limit >= 1024 * 1024 && limit % (1024 * 1024) == 0
            ? "is larger than " + std::to_string(limit / (1024 * 1024)) + " MB"
            : "is larger than " + std::to_string(limit) + " bytes";
    case ReadFault::CannotRead:
        return "cannot be read (" + std::string(std::strerror(file.systemError)) + ")";
    }
    return {};
}

} // namespace ql::engine::files
