// What a store change does to the file's POSIX permission bits.

#include "storetestutil.h"

#include "store/settingsstore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ql::engine::store;

TEST(StoreFilePermissions, ReplacementKeepsThem)
{
    ScratchDir scratch;
    const auto path = scratch / "PLANBASE.ini";
    ASSERT_TRUE(createDefaultStore(path));
    // The distinctive mode 0640 is set before the store is opened, so the check after append shows
    // whether the bits survived the store's rewrite.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    SettingsStore store;
    ASSERT_TRUE(store.openStore(path)) << store.lastError();
    ASSERT_TRUE(store.append("a", "b", "c", "d"));
    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Masking with 07777 drops st_mode's file-type bits and keeps the permission, setuid, setgid
    // and sticky bits for the comparison.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}
