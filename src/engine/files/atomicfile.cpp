/*
 * Writes whole files through a temporary sibling: TempFile creates a uniquely named file beside
 * the target, the bytes are written and synced, and replaceName or takeFreeName gives it the
 * target's name. Until release() is called, TempFile removes its file on destruction, so every
 * early return cleans up. The temporary name records the writer's process id, which
 * temporaryFileWriter parses back so removeStaleTemporaryFiles can delete leftovers whose writer
 * is gone.
 */
#include "files/atomicfile.h"

#include "files/platformfile.h"

#include <atomic>
#include <random>

namespace ql::engine::files {
namespace {

namespace fs = std::filesystem;

const std::string_view kTemporaryInfix = ".tmp.";

// The target's name stays in the system's form; only ASCII is added to it.
fs::path temporaryName(const fs::path &target, unsigned n, unsigned random)
{
    fs::path name = target.filename();
    name += std::string(kTemporaryInfix) + std::to_string(currentProcessId()) + "." + std::to_string(n) + "."
        + std::to_string(random);
    return name;
}

// One decimal field of the name at `pos`, up to `end` or the next "."; advances `pos` past it.
std::optional<unsigned long long> decimalField(std::string_view s, std::size_t &pos)
{
    unsigned long long v = 0;
    const std::size_t start = pos;
    // Takes at most 19 digits, which always fit in 64 bits; a longer run leaves a digit at `pos`
    // and is refused.
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < 19)
        v = v * 10 + static_cast<unsigned long long>(s[pos++] - '0');
    if (pos == start || (pos < s.size() && s[pos] != '.'))
        return std::nullopt;
    return v;
}

// "<what>“<path>”<after>(<system reason>)". Takes the system's error before anything else can
// change it.
Error failure(std::string_view what, const fs::path &path, std::string_view after = {})
{
    const std::string reason = lastErrorText();
    std::string message(what);
    message += "“" + utf8FromPath(path) + "”";
    message += after;
    message += "(" + reason + ")";
    return Error {std::move(message)};
}

// The temporary file beside a target, removed with the object unless released.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    ~TempFile()
    {
        m_file.close();
        if (!m_path.empty()) {
            std::error_code ignored;
            fs::remove(m_path, ignored);
        }
    }

    bool create(const fs::path &target)
    {
        // Shared by every thread of the process, so concurrent writers of one target draw
        // different numbers.
        static std::atomic<unsigned> counter {0};
        std::random_device rd;
        // A taken name is retried with the next counter and a new random part; any other creation
        // failure ends the attempt at once.
        for (int attempt = 0; attempt < 16; ++attempt) {
            fs::path p = target.parent_path() / temporaryName(target, counter++, rd() % 1000000u);
            switch (m_file.create(p)) {
            case NewFile::Outcome::Created:
                m_path = std::move(p);
                return true;
            case NewFile::Outcome::Failed:
                return false;
            case NewFile::Outcome::Exists:
                break;
            }
        }
        return false;
    }

    NewFile &file() { return m_file; }
    const fs::path &path() const { return m_path; }
    void release() { m_path.clear(); }

private:
    NewFile m_file;
    fs::path m_path;
};

bool nameTaken(const fs::path &path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

} // namespace

Result<void> replaceFileAtomically(const fs::path &path, std::string_view bytes)
{
    TempFile tmp;
    if (!tmp.create(path))
        return failure("无法在文件", path, "所在的目录中创建临时文件");
    // On POSIX, when `path` does not exist yet there is nothing to copy, and the file keeps the
    // system's default bits.
    tmp.file().copyPermissionsFrom(path);
    // The data is on disk and the handle closed before the rename, so the target's name never
    // points at a file still being written.
    if (!tmp.file().write(bytes) || !tmp.file().syncAndClose())
        return failure("写入文件", path, "失败");
    if (!replaceName(tmp.path(), path))
        return failure("无法替换文件", path);
    // The file now lives under `path`; releasing keeps the destructor from removing anything under
    // the temporary name.
    tmp.release();
    return {};
}

Result<CreateOutcome> createFileExclusively(const fs::path &path, std::string_view bytes)
{
    // symlink_status counts a dangling symbolic link as taken too; this early check only saves the
    // writing, while takeFreeName below is what claims the name.
    if (nameTaken(path))
        return CreateOutcome::AlreadyExists;
    TempFile tmp;
    if (!tmp.create(path))
        return failure("无法在文件", path, "所在的目录中创建临时文件");
    if (!tmp.file().write(bytes) || !tmp.file().syncAndClose())
        return failure("写入文件", path, "失败");
    switch (takeFreeName(tmp.path(), path)) {
    case NewFile::Outcome::Created:
        tmp.release();
        return CreateOutcome::Created;
    // Another process took the name meanwhile; the temporary file is not released and is removed
    // with `tmp`.
    case NewFile::Outcome::Exists:
        return CreateOutcome::AlreadyExists;
    case NewFile::Outcome::Failed:
        break;
    }
    return failure("无法创建文件", path);
}

std::optional<ProcessId> temporaryFileWriter(std::string_view name, const fs::path &target)
{
    const std::string prefix = utf8FromPath(target.filename()) + std::string(kTemporaryInfix);
    if (target.filename().empty() || name.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    // E.g. target "draws.dat" and name "draws.dat.tmp.1234.7.55": pid 1234 is read, then the
    // fields 7 and 55 must follow, each after a ".", and end the name.
    std::size_t pos = prefix.size();
    const auto pid = decimalField(name, pos);
    for (int field = 0; field < 2 && pid; ++field) {
        if (pos >= name.size())
            return std::nullopt;
        ++pos; // the "."
        if (!decimalField(name, pos))
            return std::nullopt;
    }
    if (!pid || pos != name.size() || *pid == 0 || *pid > largestProcessId())
        return std::nullopt;
    return static_cast<ProcessId>(*pid);
}

std::size_t removeStaleTemporaryFiles(const fs::path &target)
{
    fs::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec)
        return 0;
    std::size_t removed = 0;
    for (const auto end = fs::directory_iterator(); it != end; it.increment(ec)) {
        if (ec)
            break;
        const std::string name = utf8FromPath(it->path().filename());
        const auto pid = temporaryFileWriter(name, target);
        // Files whose writer may still be running, or whose writer cannot be identified, are left
        // alone.
        if (!pid || mayBeLiveWriter(*pid))
            continue;
        std::error_code status;
        // Only regular files are removed; a folder or symbolic link that matches the pattern
        // stays.
        if (fs::symlink_status(it->path(), status).type() != fs::file_type::regular)
            continue;
        if (fs::remove(it->path(), status))
            ++removed;
    }
    return removed;
}

} // namespace ql::engine::files
