// Whole-file writes where POSIX has more to say: permission bits, a write the system refuses
// part way, symbolic links.

#include "atomicfixture.h"

#include "files/atomicfile.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace ql::engine::files;
using ql::engine::Result;
namespace fs = std::filesystem;

namespace {

// Files of this process may not grow past `bytes` while it lives; writes beyond fail with EFBIG
// (even for root, whom permissions do not stop) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved {};
    void (*m_handler)(int) = SIG_DFL;
};

} // namespace

TEST_F(AtomicFile, ReplaceKeepsTheFilesMode)
{
    ASSERT_TRUE(replaceFileAtomically(path, "first"));
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(replaceFileAtomically(path, "second"));
    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(AtomicFile, FailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    writeAll(path, "old contents");
    Result<void> replaced;
    Result<CreateOutcome> created = CreateOutcome::Created;
    {
        FileSizeLimit limit(8);
        replaced = replaceFileAtomically(path, "new contents, longer than the limit");
        created = createFileExclusively(dir / "other.ini", "longer than the limit");
    }
    ASSERT_FALSE(replaced);
    EXPECT_NE(replaced.error().find("写入文件“" + path.string() + "”失败"), std::string::npos) << replaced.error();
    EXPECT_EQ(readAll(path), "old contents");
    ASSERT_FALSE(created);
    EXPECT_FALSE(fs::exists(dir / "other.ini"));
    EXPECT_EQ(entries(), 1u);
}

// A link is an entry too: nothing is written through it, not even where it points.
TEST_F(AtomicFile, CreateWritesNothingThroughALink)
{
    const fs::path link = dir / "link.ini";
    fs::create_symlink(dir / "elsewhere.ini", link);
    const auto linked = createFileExclusively(link, "default");
    ASSERT_TRUE(linked) << linked.error();
    EXPECT_EQ(*linked, CreateOutcome::AlreadyExists);
    EXPECT_FALSE(fs::exists(dir / "elsewhere.ini"));
}
