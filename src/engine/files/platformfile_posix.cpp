/*
 * Implements the platform file layer with POSIX calls: paths are used as their native bytes, files
 * are created with O_EXCL, written in a loop and fsynced, and names move by rename or by link,
 * each successful move followed by a sync of its directory. Process checks read Linux's /proc to
 * compare another process's program with this one.
 */
#include "files/platformfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ql::engine::files {
namespace {

// The new name must survive a power loss too, which takes a sync of the directory entry.
void syncDirectory(const std::filesystem::path &target)
{
    std::filesystem::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory that cannot be opened is passed over, and a failed fsync is ignored, because the
    // rename has already happened.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::filesystem::path pathFromUtf8(std::string_view utf8)
{
    return std::filesystem::path(std::string(utf8));
}

std::string utf8FromPath(const std::filesystem::path &path)
{
    return path.native();
}

ProcessId currentProcessId()
{
    return static_cast<ProcessId>(::getpid());
}

ProcessId largestProcessId()
{
    return 1u << 22;
}

bool mayBeLiveWriter(ProcessId id)
{
    if (id == currentProcessId())
        return true;
    const std::string exe = "/proc/" + std::to_string(id) + "/exe";
    struct stat theirs { };
    // Any other error, such as EACCES for another user's process, means the writer cannot be
    // identified, so it counts as alive.
    if (::stat(exe.c_str(), &theirs) != 0)
        return errno != ENOENT; // ENOENT: no such process, or one that has exited or runs no program
    struct stat ours { };
    if (::stat("/proc/self/exe", &ours) != 0)
        return true;
    // Same device and inode as our own executable: the same program.
    if (theirs.st_dev == ours.st_dev && theirs.st_ino == ours.st_ino)
        return true;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink(exe, error);
    // Otherwise the link's file name must start with "qingluan" to count as one of ours; an
    // unreadable link counts as alive.
    return error || program.filename().string().rfind("qingluan", 0) == 0;
}

std::string lastErrorText()
{
    return std::strerror(errno);
}

void FileHandle::close()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
    m_handle = -1;
}

NewFile::Outcome NewFile::create(const std::filesystem::path &path)
{
    // O_EXCL makes the check and the creation one step and also refuses a symbolic link at `path`;
    // mode 0666 is reduced by the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? Outcome::Exists : Outcome::Failed;
    m_file.reset(fd);
    return Outcome::Created;
}

void NewFile::copyPermissionsFrom(const std::filesystem::path &model)
{
    struct stat st { };
    if (::stat(model.c_str(), &st) == 0)
        ::fchmod(static_cast<int>(m_file.get()), st.st_mode & 07777);
}

bool NewFile::write(std::string_view bytes)
{
    const char *p = bytes.data();
    std::size_t left = bytes.size();
    // write may take fewer bytes than asked, so the rest is offered again; an interrupted call is
    // simply repeated.
    while (left > 0) {
        const ssize_t n = ::write(static_cast<int>(m_file.get()), p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool NewFile::syncAndClose()
{
    // On a failed fsync the descriptor stays open, and the FileHandle closes it later.
    if (::fsync(static_cast<int>(m_file.get())) != 0)
        return false;
    // release() comes first, so the FileHandle does not close the same descriptor a second time.
    return ::close(static_cast<int>(m_file.release())) == 0;
}

ExistingFile::Outcome ExistingFile::open(const std::filesystem::path &path)
{
    close();
    // O_NONBLOCK only matters for the open of a FIFO; reads of a regular file ignore it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Outcome::CannotOpen;
    struct stat info { };
    Outcome outcome = Outcome::Opened;
    if (::fstat(fd, &info) != 0)
        outcome = Outcome::CannotTell;
    else if (!S_ISREG(info.st_mode))
        outcome = Outcome::NotRegularFile;
    if (outcome != Outcome::Opened) {
        // Saved across close() so that lastErrorText() reports the fstat failure, not one from
        // close.
        const int err = errno;
        ::close(fd);
        errno = err;
        return outcome;
    }
    m_file.reset(fd);
    m_size = static_cast<std::uint64_t>(info.st_size);
    return outcome;
}

std::int64_t ExistingFile::read(char *buffer, std::size_t capacity)
{
    while (true) {
        const ssize_t n = ::read(static_cast<int>(m_file.get()), buffer, capacity);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool replaceName(const std::filesystem::path &from, const std::filesystem::path &to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return false;
    syncDirectory(to);
    return true;
}

NewFile::Outcome takeFreeName(const std::filesystem::path &from, const std::filesystem::path &to)
{
    // link() refuses an existing name, so a file created meanwhile is never replaced.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        // Both names held the file; with the temporary one unlinked, only `to` remains.
        syncDirectory(to);
        return NewFile::Outcome::Created;
    }
    const int err = errno;
    if (err == EEXIST)
        return NewFile::Outcome::Exists;
    // File systems without hard links: a rename right after a fresh check is the best left.
    if (err == EPERM || err == EOPNOTSUPP || err == ENOSYS) {
        struct stat st { };
        // lstat, so even a dangling symbolic link at `to` counts as taken.
        if (::lstat(to.c_str(), &st) == 0)
            return NewFile::Outcome::Exists;
        if (replaceName(from, to))
            return NewFile::Outcome::Created;
        return NewFile::Outcome::Failed;
    }
    errno = err;
    return NewFile::Outcome::Failed;
}

} // namespace ql::engine::files
