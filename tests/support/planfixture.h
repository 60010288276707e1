#pragma once
// Small draw tables and a settings store made from the shipped default bytes, for the plan
// and search tests. Texts in the tests are written in UTF-8 and compared in GBK through g().

#include "scratchdir.h"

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

// A fresh copy of the default store in a temporary folder of the test's own, removed with it.
class DefaultStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto path = m_scratch / "PLANBASE.ini";
        {
            std::ofstream f(path, std::ios::binary);
            const std::string &bytes = ql::engine::store::defaultStoreBytes();
            f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        ASSERT_TRUE(store.openStore(path)) << store.lastError();
    }

    ql::engine::store::SettingsStore store;

private:
    ScratchDir m_scratch {"ql-plans"};
};

} // namespace plantest
