#pragma once
// Reading a whole file a user or another program named. Only a regular file of bounded size
// is read: a FIFO would block the open or the read for ever, a device such as /dev/zero never
// ends, and a folder reads as an empty file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ql::engine::files {

enum class ReadFault {
    CannotOpen, // errorText says why
    NotRegularFile, // a folder, FIFO, device or socket
    TooLarge, // above the limit
    CannotRead, // errorText says why
};

struct WholeFile {
    std::string bytes;
    std::optional<ReadFault> fault;
    std::string errorText; // the system's words, UTF-8
    explicit operator bool() const { return !fault; }
};

// The file's bytes when `path` names a regular file of at most `limit` bytes; never blocks
// on opening.
WholeFile readWholeFile(const std::filesystem::path &path, std::uint64_t limit);

// What went wrong, in English, to follow the file's name: "is not a regular file",
// "is larger than 64 MB", "cannot be opened (No such file or directory)". The
// system words the part in brackets.
std::string readFaultText(const WholeFile &file, std::uint64_t limit);

} // namespace ql::engine::files
