// Whole-file writes: what a reader can ever see under the target's name, and what a failure
// leaves behind.

#include "atomicfixture.h"
#include "childprocess.h"

#include "files/atomicfile.h"

#include <thread>
#include <vector>

using namespace ql::engine::files;
using ql::engine::Result;
namespace fs = std::filesystem;

// The second write is 1 MiB (1 << 20 bytes). entries() staying at 1 shows that no temporary file
// remains beside the target.
TEST_F(AtomicFile, ReplaceWritesTheWholeFile)
{
    ASSERT_TRUE(replaceFileAtomically(path, "first"));
    EXPECT_EQ(readAll(path), "first");
    const std::string big(1 << 20, 'x');
    ASSERT_TRUE(replaceFileAtomically(path, big));
    EXPECT_EQ(readAll(path), big);
    EXPECT_EQ(entries(), 1u) << "no temporary file is left";

    // A target in a missing folder fails, and the error text names the path.
    const auto missing = replaceFileAtomically(dir / "no-such-dir" / "x.ini", "x");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("no-such-dir"), std::string::npos) << missing.error();
}

// AlreadyExists is a success value, not an error, and the existing bytes stay. A new name gets the
// contents, which makes two entries.
TEST_F(AtomicFile, CreateNeverReplacesWhatIsThere)
{
    writeAll(path, "mine");
    const auto kept = createFileExclusively(path, "default");
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_EQ(*kept, CreateOutcome::AlreadyExists);
    EXPECT_EQ(readAll(path), "mine");

    const auto fresh = createFileExclusively(dir / "fresh.ini", "default");
    ASSERT_TRUE(fresh) << fresh.error();
    EXPECT_EQ(*fresh, CreateOutcome::Created);
    EXPECT_EQ(readAll(dir / "fresh.ini"), "default");
    EXPECT_EQ(entries(), 2u);
}

// Eight threads create one name, each with 4096 bytes of its own letter. Exactly one sees Created,
// and the file holds only that letter. The losers leave no temporary file.
TEST_F(AtomicFile, OfCreatorsRacingForOneNameExactlyOneWins)
{
    constexpr int kCreators = 8;
    // Slots start as AlreadyExists, and each thread writes only its own index.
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

// A well-formed temporary name for target.ini: the prefix, the writer's process id, then two more
// decimal fields.
std::string tmpName(ProcessId pid)
{
    return "target.ini.tmp." + std::to_string(pid) + ".3.271828";
}

} // namespace

// Exactly three decimal fields must follow the target's name and .tmp., and the first is returned.
// Missing or extra fields, empty or non-digit fields, a zero or overflowing id, a sign, or another
// target's name are rejected.
TEST(TemporaryFileName, OnlyOurPatternNamesAWriter)
{
    const fs::path target = "/some/dir/target.ini";
    EXPECT_EQ(temporaryFileWriter("target.ini.tmp.4242.0.123456", target), 4242u);
    EXPECT_EQ(temporaryFileWriter("target.ini.tmp.7.18.0", target), 7u);
    for (const char *other : {"target.ini", "target.ini.tmp.", "target.ini.tmp.4242.0", "target.ini.tmp.4242.0.1.2",
             "target.ini.tmp.4242..1", "target.ini.tmp.x.0.1", "target.ini.tmp.4242.0.1x", "target.ini.tmp.0.0.1",
             "target.ini.tmp.99999999999999999999.0.1", "other.ini.tmp.4242.0.1", "xtarget.ini.tmp.4242.0.1",
             "target.ini.tmp.-4242.0.1", "target.ini.tmp.+4242.0.1"})
        EXPECT_FALSE(temporaryFileWriter(other, target)) << other;
}

TEST_F(AtomicFile, LeftoversOfGoneWritersAreRemovedLiveOnesKept)
{
    writeAll(path, "store");
    // Kept: this process's file, the same-program child's, names off the pattern, and another
    // target's. Removed: a gone process's, and otherProgram's.
    const ChildProcess sameProgram(false), otherProgram(true);
    const ProcessId gone = goneProcessId();
    const std::vector<std::string> kept = {tmpName(currentProcessId()), tmpName(sameProgram.id()),
        "target.ini.tmp." + std::to_string(gone) + ".1", "other.ini.tmp." + std::to_string(gone) + ".1.2"};
    const std::vector<std::string> removed = {tmpName(gone), tmpName(otherProgram.id())};
    for (const auto &name : kept)
        writeAll(dir / name, "x");
    for (const auto &name : removed)
        writeAll(dir / name, "half a sto");
    fs::create_directory(dir / ("target.ini.tmp." + std::to_string(gone) + ".9.9")); // not a file of ours

    // The return counts removed files, here 2; the matching folder is neither removed nor counted.
    EXPECT_EQ(removeStaleTemporaryFiles(path), removed.size());
    for (const auto &name : kept)
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    for (const auto &name : removed)
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_EQ(readAll(path), "store");
    EXPECT_EQ(removeStaleTemporaryFiles(dir / "missing" / "target.ini"), 0u); // no such folder: nothing to do
}
