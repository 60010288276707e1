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

const std::string_view kTemporaryInfix = ".tmp.";

std::string temporaryName(const std::filesystem::path &target, unsigned n, unsigned random)
{
    return target.filename().string() + std::string(kTemporaryInfix) + std::to_string(::getpid()) + "."
        + std::to_string(n) + "." + std::to_string(random);
}

// One decimal field of the name at `pos`, up to `end` or the next "."; advances `pos` past it.
std::optional<unsigned long long> decimalField(std::string_view s, std::size_t &pos)
{
    unsigned long long v = 0;
    const std::size_t start = pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < 19)
        v = v * 10 + static_cast<unsigned long long>(s[pos++] - '0');
    if (pos == start || (pos < s.size() && s[pos] != '.'))
        return std::nullopt;
    return v;
}

// Whether process `pid` may still be writing one of our temporary files: it exists and runs
// this program or another of ours (the desktop program and qingluan-cli write the same store).
// A process id reused by some other program is no writer. When that cannot be told, it counts
// as alive.
bool mayBeLiveWriter(pid_t pid)
{
    if (pid == ::getpid())
        return true;
    const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
    struct stat theirs { };
    if (::stat(exe.c_str(), &theirs) != 0)
        return errno != ENOENT; // ENOENT: no such process, or one that has exited or runs no program
    struct stat ours { };
    if (::stat("/proc/self/exe", &ours) != 0)
        return true;
    if (theirs.st_dev == ours.st_dev && theirs.st_ino == ours.st_ino)
        return true;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink(exe, error);
    return error || program.filename().string().rfind("qingluan", 0) == 0;
}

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
            std::filesystem::path p = target.parent_path() / temporaryName(target, counter++, rd() % 1000000u);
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

std::optional<pid_t> temporaryFileWriter(std::string_view name, const std::filesystem::path &target)
{
    const std::string prefix = target.filename().string() + std::string(kTemporaryInfix);
    if (target.filename().empty() || name.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    std::size_t pos = prefix.size();
    const auto pid = decimalField(name, pos);
    for (int field = 0; field < 2 && pid; ++field) {
        if (pos >= name.size())
            return std::nullopt;
        ++pos; // the "."
        if (!decimalField(name, pos))
            return std::nullopt;
    }
    if (!pid || pos != name.size() || *pid == 0 || *pid > (1u << 22)) // Linux process ids go up to 2^22
        return std::nullopt;
    return static_cast<pid_t>(*pid);
}

std::size_t removeStaleTemporaryFiles(const std::filesystem::path &target)
{
    std::filesystem::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec)
        return 0;
    std::size_t removed = 0;
    for (const auto end = std::filesystem::directory_iterator(); it != end; it.increment(ec)) {
        if (ec)
            break;
        const std::string name = it->path().filename().string();
        const auto pid = temporaryFileWriter(name, target);
        if (!pid || mayBeLiveWriter(*pid))
            continue;
        struct stat st { };
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::unlink(it->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace ql::engine::files
