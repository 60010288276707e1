#pragma once
// Small draw tables and a settings store made from the shipped default bytes, for the plan
// tests. Texts in the tests are written in UTF-8 and compared in GBK through g().

#include "draws/drawtable.h"
#include "store/settingsstore.h"
#include "store/storeformat.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace plantest {

inline std::string g(const std::string &utf8)
{
    return ql::engine::text::gbk(utf8);
}
inline std::string u(const std::string &gbkText)
{
    return ql::engine::text::gbkToUtf8(gbkText);
}

// Draws given oldest first as (issue, result).
inline ql::engine::draws::DrawTable makeTable(const std::vector<std::pair<std::string, std::string>> &draws)
{
    ql::engine::draws::DrawTable t;
    for (const auto &[issue, result] : draws)
        t.addNewest(issue, result);
    return t;
}

// A fresh copy of the default store in the test's own temporary folder.
class DefaultStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::path(::testing::TempDir()) / "ql-plans"
            / (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        const auto path = m_dir / "PLANBASE.ini";
        {
            std::ofstream f(path, std::ios::binary);
            const std::string &bytes = ql::engine::store::defaultStoreBytes();
            f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        ASSERT_TRUE(store.openStore(path)) << store.lastError();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    ql::engine::store::SettingsStore store;

private:
    std::filesystem::path m_dir;
};

} // namespace plantest
