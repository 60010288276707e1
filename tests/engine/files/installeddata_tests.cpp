// Where a program finds its data: installed (<prefix>/bin beside <prefix>/share/qingluan, any
// prefix) or run from the build tree (the source tree's folder).

#include "files/installeddata.h"

#include "buildinfo.h"
#include "scratchdir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ql::engine::files;
namespace fs = std::filesystem;

namespace {

class InstalledData : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *folder : {"prefix/bin", "source/site", "build/servers/gateway"})
            fs::create_directories(dir / folder);
    }
    void install(const fs::path &name)
    {
        fs::create_directories(dir / "prefix/bin" / ql::build::kDataFromPrograms / name);
    }

    const ScratchDir scratch;
    const fs::path dir = scratch.dir();
};

TEST_F(InstalledData, TheInstalledFolderWinsOverTheSourceTree)
{
    const fs::path program = dir / "prefix/bin/qingluan-gateway";
    EXPECT_EQ(installedDataDir(program), fs::path());
    install("site");
    const fs::path data = fs::canonical(dir / "prefix/bin" / ql::build::kDataFromPrograms);
    EXPECT_EQ(installedDataDir(program), data);
    EXPECT_EQ(dataFolder(program, "site", dir / "source/site"), data / "site");
    // Installed without that folder: not the source tree's, which an installed program must not
    // depend on.
    EXPECT_EQ(dataFolder(program, "draws", dir / "source/site"), fs::path());
}

TEST_F(InstalledData, TheBuildTreeReadsTheSourceTree)
{
    const fs::path program = dir / "build/servers/gateway/qingluan-gateway";
    EXPECT_EQ(installedDataDir(program), fs::path());
    EXPECT_EQ(dataFolder(program, "site", dir / "source/site"), dir / "source/site");
    EXPECT_EQ(dataFolder(program, "site", dir / "source/missing"), fs::path());
}

} // namespace
