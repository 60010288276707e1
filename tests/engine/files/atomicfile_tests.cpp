// Whole-file writes: what a reader can ever see under the target's name, and what a failure
// leaves behind.

#include "files/atomicfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ql::engine::files;
using ql::engine::Result;
namespace fs = std::filesystem;

namespace {

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "ql-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir / "target.ini";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }

    fs::path dir;
    fs::path path;
};

std::string readAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path &p, const std::string &bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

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

TEST_F(AtomicFile, ReplaceWritesTheWholeFileAndKeepsItsMode)
{
    ASSERT_TRUE(replaceFileAtomically(path, "first"));
    EXPECT_EQ(readAll(path), "first");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    const std::string big(1 << 20, 'x');
    ASSERT_TRUE(replaceFileAtomically(path, big));
    EXPECT_EQ(readAll(path), big);
    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(entries(), 1u) << "no temporary file is left";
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

    const auto missing = replaceFileAtomically(dir / "no-such-dir" / "x.ini", "x");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("no-such-dir"), std::string::npos) << missing.error();
}

TEST_F(AtomicFile, CreateNeverReplacesWhatIsThere)
{
    writeAll(path, "mine");
    const auto kept = createFileExclusively(path, "default");
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_EQ(*kept, CreateOutcome::AlreadyExists);
    EXPECT_EQ(readAll(path), "mine");

    // A link is an entry too: nothing is written through it, not even where it points.
    const fs::path link = dir / "link.ini";
    fs::create_symlink(dir / "elsewhere.ini", link);
    const auto linked = createFileExclusively(link, "default");
    ASSERT_TRUE(linked) << linked.error();
    EXPECT_EQ(*linked, CreateOutcome::AlreadyExists);
    EXPECT_FALSE(fs::exists(dir / "elsewhere.ini"));

    const auto fresh = createFileExclusively(dir / "fresh.ini", "default");
    ASSERT_TRUE(fresh) << fresh.error();
    EXPECT_EQ(*fresh, CreateOutcome::Created);
    EXPECT_EQ(readAll(dir / "fresh.ini"), "default");
    EXPECT_EQ(entries(), 3u);
}

TEST_F(AtomicFile, OfCreatorsRacingForOneNameExactlyOneWins)
{
    constexpr int kCreators = 8;
    std::vector<Result<CreateOutcome>> outcomes(kCreators, CreateOutcome::AlreadyExists);
    std::vector<std::thread> creators;
    for (int i = 0; i < kCreators; ++i)
        creators.emplace_back([&, i] {
            outcomes[static_cast<std::size_t>(i)] = createFileExclusively(path, std::string(4096, char('a' + i)));
        });
    for (auto &t : creators)
        t.join();
    int winners = 0;
    for (int i = 0; i < kCreators; ++i) {
        const auto &o = outcomes[static_cast<std::size_t>(i)];
        ASSERT_TRUE(o) << o.error();
        if (*o == CreateOutcome::Created) {
            ++winners;
            EXPECT_EQ(readAll(path), std::string(4096, char('a' + i))) << "the file is the winner's, whole";
        }
    }
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(entries(), 1u);
}

// ---------------------------------------------------------------- leftovers of killed writers

namespace {

// A child process for the life of the object: one that runs this same program, or one that
// runs another (a process id reused after the writer died).
class Child {
public:
    explicit Child(bool otherProgram)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            if (otherProgram)
                ::execl("/bin/sleep", "sleep", "60", static_cast<char *>(nullptr));
            ::pause();
            ::_exit(0);
        }
        // Give an exec the moment it needs to show as the other program.
        for (int i = 0; otherProgram && i < 200 && sameProgram(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~Child()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    pid_t pid() const { return m_pid; }

private:
    bool sameProgram() const
    {
        return fs::read_symlink("/proc/" + std::to_string(m_pid) + "/exe") == fs::read_symlink("/proc/self/exe");
    }
    pid_t m_pid = -1;
};

// The id of a process that has come and gone.
pid_t goneProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

std::string tmpName(pid_t pid)
{
    return "target.ini.tmp." + std::to_string(pid) + ".3.271828";
}

} // namespace

TEST(TemporaryFileName, OnlyOurPatternNamesAWriter)
{
    const fs::path target = "/some/dir/target.ini";
    EXPECT_EQ(temporaryFileWriter("target.ini.tmp.4242.0.123456", target), 4242);
    EXPECT_EQ(temporaryFileWriter("target.ini.tmp.7.18.0", target), 7);
    for (const char *other : {"target.ini", "target.ini.tmp.", "target.ini.tmp.4242.0", "target.ini.tmp.4242.0.1.2",
             "target.ini.tmp.4242..1", "target.ini.tmp.x.0.1", "target.ini.tmp.4242.0.1x", "target.ini.tmp.0.0.1",
             "target.ini.tmp.99999999999999999999.0.1", "other.ini.tmp.4242.0.1", "xtarget.ini.tmp.4242.0.1",
             "target.ini.tmp.-4242.0.1", "target.ini.tmp.+4242.0.1"})
        EXPECT_FALSE(temporaryFileWriter(other, target)) << other;
}

TEST_F(AtomicFile, LeftoversOfGoneWritersAreRemovedLiveOnesKept)
{
    writeAll(path, "store");
    const Child sameProgram(false), otherProgram(true);
    const pid_t gone = goneProcess();
    const std::vector<std::string> kept = {tmpName(::getpid()), tmpName(sameProgram.pid()),
        "target.ini.tmp." + std::to_string(gone) + ".1", "other.ini.tmp." + std::to_string(gone) + ".1.2"};
    const std::vector<std::string> removed = {tmpName(gone), tmpName(otherProgram.pid())};
    for (const auto &name : kept)
        writeAll(dir / name, "x");
    for (const auto &name : removed)
        writeAll(dir / name, "half a sto");
    fs::create_directory(dir / ("target.ini.tmp." + std::to_string(gone) + ".9.9")); // not a file of ours

    EXPECT_EQ(removeStaleTemporaryFiles(path), removed.size());
    for (const auto &name : kept)
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    for (const auto &name : removed)
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_EQ(readAll(path), "store");
    EXPECT_EQ(removeStaleTemporaryFiles(dir / "missing" / "target.ini"), 0u); // no such folder: nothing to do
}
