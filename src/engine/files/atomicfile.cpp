#include "files/atomicfile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace ql::engine::files {
namespace {

// "<what>“<path>”<after>(<system reason>)". Takes errno before anything else can change it.
Error failure(std::string_view what, const std::filesystem::path &path, std::string_view after = {})
{
    const int err = errno;
    std::string message(what);
    message += "“" + path.string() + "”";
    message += after;
    message += "(" + std::string(std::strerror(err)) + ")";
    return Error {std::move(message)};
}

// Closes the descriptor and removes the temporary file unless released.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    ~TempFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }

    // A new file beside `target`, created with 0666 so the umask decides its permissions.
    bool create(const std::filesystem::path &target)
    {
        static std::atomic<unsigned> counter {0};
        std::random_device rd;
        for (int attempt = 0; attempt < 16; ++attempt) {
            std::string name = target.filename().string() + ".tmp." + std::to_string(::getpid()) + "."
                + std::to_string(counter++) + "." + std::to_string(rd() % 1000000u);
            std::filesystem::path p = target.parent_path() / name;
            int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                m_fd = fd;
                m_path = p.string();
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        errno = EEXIST;
        return false;
    }

    // Writes everything and forces it to the disk, then closes the descriptor.
    bool writeAndSync(std::string_view bytes)
    {
        const char *p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            ssize_t n = ::write(m_fd, p, left);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        if (::fsync(m_fd) != 0)
            return false;
        int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

    int fd() const { return m_fd; }
    const std::string &path() const { return m_path; }
    void release() { m_path.clear(); }

private:
    int m_fd = -1;
    std::string m_path;
};

// The new name must survive a power loss too, which takes a sync of the directory entry.
void syncDirectory(const std::filesystem::path &target)
{
    std::filesystem::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

Result<void> replaceFileAtomically(const std::filesystem::path &path, std::string_view bytes)
{
    TempFile tmp;
    if (!tmp.create(path))
        return failure("无法在文件", path, "所在的目录中创建临时文件");
    struct stat st { };
    if (::stat(path.c_str(), &st) == 0)
        ::fchmod(tmp.fd(), st.st_mode & 07777);
    if (!tmp.writeAndSync(bytes))
        return failure("写入文件", path, "失败");
    if (::rename(tmp.path().c_str(), path.c_str()) != 0)
        return failure("无法替换文件", path);
    tmp.release();
    syncDirectory(path);
    return {};
}

Result<CreateOutcome> createFileExclusively(const std::filesystem::path &path, std::string_view bytes)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) == 0)
        return CreateOutcome::AlreadyExists;
    TempFile tmp;
    if (!tmp.create(path))
        return failure("无法在文件", path, "所在的目录中创建临时文件");
    if (!tmp.writeAndSync(bytes))
        return failure("写入文件", path, "失败");
    // link() refuses an existing name, so a file created meanwhile is never replaced.
    if (::link(tmp.path().c_str(), path.c_str()) != 0) {
        int err = errno;
        if (err == EEXIST)
            return CreateOutcome::AlreadyExists;
        // File systems without hard links: a rename right after a fresh check is the best left.
        if (err == EPERM || err == EOPNOTSUPP || err == ENOSYS) {
            if (::lstat(path.c_str(), &st) == 0)
                return CreateOutcome::AlreadyExists;
            if (::rename(tmp.path().c_str(), path.c_str()) == 0) {
                tmp.release();
                syncDirectory(path);
                return CreateOutcome::Created;
            }
            err = errno;
        }
        errno = err;
        return failure("无法创建文件", path);
    }
    syncDirectory(path);
    return CreateOutcome::Created;
}

} // namespace ql::engine::files
