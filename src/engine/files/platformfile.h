#pragma once
// The few file and process operations whose form differs between POSIX and Windows
// (platformfile_posix.cpp, platformfile_win32.cpp; the build takes one). Everything else in
// the files area is standard C++ over these. Paths reach Windows as UTF-16.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace ql::engine::files {

// A file name held as UTF-8 (a command line argument, a setting) as the system takes it: on
// POSIX the bytes as they are, on Windows UTF-16, where a byte that is no UTF-8 becomes U+FFFD.
std::filesystem::path pathFromUtf8(std::string_view utf8);
// A path as UTF-8, for messages and for names made from it.
std::string utf8FromPath(const std::filesystem::path &path);

// A process id: Linux's go up to 2^22, Windows' are 32-bit.
using ProcessId = std::uint32_t;

ProcessId currentProcessId();

// The largest id the system gives a process.
ProcessId largestProcessId();

// Whether process `id` may still be writing one of our temporary files: it exists and runs
// this program or another of ours (the desktop program and qingluan-cli write the same store).
// A process id reused by some other program is no writer. When that cannot be told, it counts
// as alive.
bool mayBeLiveWriter(ProcessId id);

// The system's text for the error of this thread's last failed call here, as UTF-8. Call it
// first thing after the failure.
std::string lastErrorText();

// A file the system holds open for us (a descriptor on POSIX, a HANDLE on Windows), closed with
// the object.
class FileHandle {
public:
    FileHandle() = default;
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    ~FileHandle() { close(); }

    void reset(std::intptr_t handle)
    {
        close();
        m_handle = handle;
    }
    std::intptr_t get() const { return m_handle; }
    // Gives the handle up without closing it.
    std::intptr_t release() { return std::exchange(m_handle, -1); }
    void close();

private:
    std::intptr_t m_handle = -1;
};

// A new file open for writing; closed (not removed) with the object.
class NewFile {
public:
    enum class Outcome { Created, Exists, Failed };

    // Creates `path`, which must not exist yet, with the permissions the system gives new files
    // (on POSIX read and write for all, less the umask).
    Outcome create(const std::filesystem::path &path);
    // Gives the file the permission bits of `model` where the system has such (best effort).
    void copyPermissionsFrom(const std::filesystem::path &model);
    bool write(std::string_view bytes);
    // Forces what was written to the disk, then closes the file.
    bool syncAndClose();
    void close() { m_file.close(); }

private:
    FileHandle m_file;
};

// A file opened for reading only when it is a regular file, closed with the object. Opening
// never blocks: a FIFO opened for reading would wait for a writer.
class ExistingFile {
public:
    enum class Outcome {
        Opened,
        CannotOpen, // lastErrorText() says why
        NotRegularFile, // a folder, FIFO, pipe, device or socket
        CannotTell, // its kind or size could not be read; lastErrorText() says why
    };

    Outcome open(const std::filesystem::path &path);
    // The size when the file was opened.
    std::uint64_t size() const { return m_size; }
    // Up to `capacity` bytes into `buffer`: how many, 0 at the end, -1 on failure
    // (lastErrorText() says why).
    std::int64_t read(char *buffer, std::size_t capacity);
    void close() { m_file.close(); }

private:
    FileHandle m_file;
    std::uint64_t m_size = 0;
};

// Gives file `from` the name `to` in the same folder, replacing what is there in one step:
// a reader of `to` finds the old file or the new one, whole. The new name is on the disk when
// this returns true.
bool replaceName(const std::filesystem::path &from, const std::filesystem::path &to);

// Gives file `from` the name `to` only when nothing has that name, in one step: of several
// callers racing for `to`, one wins. `from` is gone under its name once this returns Created.
NewFile::Outcome takeFreeName(const std::filesystem::path &from, const std::filesystem::path &to);

} // namespace ql::engine::files
