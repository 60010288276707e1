/*
 * Reads a whole file into memory under a size limit through ExistingFile, and words any failure as
 * an English phrase. Each open outcome maps onto a ReadFault, with system text kept only for the
 * faults whose phrase quotes it.
 */
#include "files/wholefile.h"

#include "files/platformfile.h"

namespace ql::engine::files {

WholeFile readWholeFile(const std::filesystem::path &path, std::uint64_t limit)
{
    WholeFile out;
    ExistingFile file;
    switch (file.open(path)) {
    case ExistingFile::Outcome::Opened:
        break;
    case ExistingFile::Outcome::CannotOpen:
        out.fault = ReadFault::CannotOpen;
        // Taken straight after the failed open, before another call can change the error code.
        out.errorText = lastErrorText();
        return out;
    case ExistingFile::Outcome::NotRegularFile:
        out.fault = ReadFault::NotRegularFile;
        return out;
    case ExistingFile::Outcome::CannotTell:
        out.fault = ReadFault::CannotRead;
        out.errorText = lastErrorText();
        return out;
    }
    // A file already too large at open is refused before any byte is read.
    if (file.size() > limit) {
        out.fault = ReadFault::TooLarge;
        return out;
    }
    // The file may grow while it is read: at most one buffer past the limit is taken.
    char buffer[64 * 1024];
    while (true) {
        const std::int64_t n = file.read(buffer, sizeof buffer);
        if (n < 0) {
            out.fault = ReadFault::CannotRead;
            out.errorText = lastErrorText();
            break;
        }
        if (n == 0)
            break;
        out.bytes.append(buffer, static_cast<std::size_t>(n));
        // Checked after every append. With limit 100, a file of 80 bytes at open that grows to 150
        // yields 150 bytes in one read, and this test then gives TooLarge.
        if (out.bytes.size() > limit) {
            out.fault = ReadFault::TooLarge;
            break;
        }
    }
    // On any fault the bytes are dropped, so a caller never gets a partial file.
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
        return "cannot be opened (" + file.errorText + ")";
    case ReadFault::NotRegularFile:
        return "is not a regular file";
    case ReadFault::TooLarge:
        // Megabytes are used only for a whole multiple of 1 MiB: 67108864 gives "64 MB", while
        // 1500000 gives "1500000 bytes".
        return limit >= 1024 * 1024 && limit % (1024 * 1024) == 0
            ? "is larger than " + std::to_string(limit / (1024 * 1024)) + " MB"
            : "is larger than " + std::to_string(limit) + " bytes";
    case ReadFault::CannotRead:
        return "cannot be read (" + file.errorText + ")";
    }
    return {};
}

} // namespace ql::engine::files
