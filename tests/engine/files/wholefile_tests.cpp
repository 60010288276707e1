// Whole-file reads of a named file: what is read, and how each kind of refusal is told, the same
// on every system (FIFOs and devices, which only POSIX names this way, are the CLI tests' part).

#include "atomicfixture.h"

#include "files/wholefile.h"

using namespace ql::engine::files;
namespace fs = std::filesystem;

using WholeFileRead = AtomicFile;

TEST_F(WholeFileRead, ReadsARegularFileUpToTheLimit)
{
    const std::string bytes = std::string("青鸾\0\r\n", 9) + std::string(200000, 'x');
    writeAll(path, bytes);
    const WholeFile whole = readWholeFile(path, bytes.size());
    ASSERT_TRUE(whole) << readFaultText(whole, bytes.size());
    EXPECT_EQ(whole.bytes, bytes);

    writeAll(dir / "empty.txt", "");
    const WholeFile empty = readWholeFile(dir / "empty.txt", 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.bytes, "");
}

TEST_F(WholeFileRead, RefusalsSayWhyAndKeepNoBytes)
{
    writeAll(path, std::string(100, 'x'));
    fs::create_directory(dir / "folder");
    struct Case {
        fs::path path;
        std::uint64_t limit;
        ReadFault fault;
        std::string text;
    };
    for (const Case &c : {
             Case {path, 99, ReadFault::TooLarge, "is larger than 99 bytes"},
             Case {dir / "folder", 1 << 20, ReadFault::NotRegularFile, "is not a regular file"},
             Case {dir / "missing.txt", 1 << 20, ReadFault::CannotOpen, "cannot be opened ("},
             Case {dir / "no-such-folder" / "x.txt", 1 << 20, ReadFault::CannotOpen, "cannot be opened ("},
         }) {
        const WholeFile file = readWholeFile(c.path, c.limit);
        ASSERT_TRUE(file.fault) << c.path;
        EXPECT_EQ(*file.fault, c.fault) << c.path;
        EXPECT_EQ(file.bytes, "") << c.path;
        const std::string text = readFaultText(file, c.limit);
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << c.path << ": " << text;
        if (c.fault == ReadFault::CannotOpen) {
            EXPECT_GT(text.size(), c.text.size() + 1) << "the system's reason is given: " << text;
        }
    }
}
