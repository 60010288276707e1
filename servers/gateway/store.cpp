#include "store.h"

#include "seed.h"

#include <sys/stat.h>

namespace ql::gateway {
namespace {

constexpr int kSchemaVersion = 1;

// 级别 and 备注1 hold numbers, so that levels order and compare as numbers against the
// program's quoted '0' and '1'; ids of posts are never reused, so a late view count cannot land
// on a newer post. post_log is the server's own: it is no table a statement can name.
constexpr std::string_view kSchema = R"(
CREATE TABLE 配置 (
  id INTEGER PRIMARY KEY,
  版本 TEXT NOT NULL DEFAULT '', 信息 TEXT NOT NULL DEFAULT '', 内容 TEXT NOT NULL DEFAULT '',
  公告 TEXT NOT NULL DEFAULT '', 备用 TEXT NOT NULL DEFAULT '', 最新版本 TEXT NOT NULL DEFAULT '');
CREATE INDEX 配置_版本 ON 配置 (版本);
CREATE TABLE 广告 (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  标题 TEXT NOT NULL, 内容 TEXT NOT NULL, 时间 TEXT NOT NULL, 发布人 TEXT NOT NULL,
  级别 INTEGER NOT NULL DEFAULT 0, 备注1 INTEGER NOT NULL DEFAULT 0,
  备注2 TEXT NOT NULL DEFAULT '', 备注3 TEXT NOT NULL DEFAULT '');
CREATE INDEX 广告_级别 ON 广告 (级别);
CREATE INDEX 广告_发布人 ON 广告 (发布人);
CREATE TABLE qqsys (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL, jieshao TEXT NOT NULL, qunadmin TEXT NOT NULL, QQ TEXT NOT NULL,
  ip TEXT NOT NULL, leibie TEXT NOT NULL, yz INTEGER NOT NULL, sf TEXT NOT NULL);
CREATE TABLE post_log (address TEXT NOT NULL, kind TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX post_log_address ON post_log (address, kind, at);
)";

bool fileExists(const std::string &path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0;
}

engine::Result<int> schemaVersion(sql::Connection &db)
{
    auto use = db.prepare("PRAGMA user_version");
    if (!use)
        return engine::Error {use.error()};
    if (!use->next())
        return engine::Error {db.lastError()};
    return static_cast<int>(use->number(0));
}

engine::Result<bool> tableCount(sql::Connection &db, std::int64_t &count)
{
    auto use = db.prepare("SELECT count(*) FROM sqlite_master");
    if (!use || !use->next())
        return engine::Error {db.lastError()};
    count = use->number(0);
    return true;
}

// Creates and seeds a file nobody has set up, in one transaction: a crash in between leaves a
// file that the next start sets up again.
engine::Result<bool> setUp(sql::Connection &db, const std::string &publicUrl, const engine::text::DateTime &now)
{
    sql::Transaction transaction(db);
    if (!transaction.begun())
        return engine::Error {db.lastError()};
    const auto version = schemaVersion(db);
    if (!version)
        return engine::Error {version.error()};
    if (*version == kSchemaVersion)
        return false;
    if (*version != 0)
        return engine::Error {"schema version " + std::to_string(*version) + " is not one this gateway knows"};
    std::int64_t tables = 0;
    if (auto r = tableCount(db, tables); !r)
        return engine::Error {r.error()};
    if (tables != 0)
        return engine::Error {"it holds tables of something else"};
    if (!db.exec(kSchema))
        return engine::Error {db.lastError()};
    if (auto r = seedDatabase(db, publicUrl, now); !r)
        return engine::Error {r.error()};
    if (!db.exec("PRAGMA user_version=" + std::to_string(kSchemaVersion)) || !transaction.commit())
        return engine::Error {db.lastError()};
    return true;
}

} // namespace

engine::Result<std::unique_ptr<Store>> Store::open(const Options &options, const engine::text::DateTime &now)
{
    if (!options.create && !fileExists(options.path))
        return engine::Error {"no database " + options.path};
    std::unique_ptr<Store> store(new Store());
    for (std::size_t i = 0; i < std::max<std::size_t>(options.connections, 1); ++i) {
        auto connection = sql::Connection::open(options.path, options.create);
        if (!connection)
            return engine::Error {connection.error()};
        if (i == 0) {
            auto seeded = setUp(**connection, options.publicUrl, now);
            if (!seeded)
                return engine::Error {options.path + ": " + seeded.error()};
            store->m_seeded = *seeded;
        }
        store->m_idle.push_back(std::move(*connection));
    }
    return store;
}

Store::Lease::Lease(Store &store, std::unique_ptr<sql::Connection> connection)
    : m_store(&store)
    , m_connection(std::move(connection))
{
}

Store::Lease::~Lease()
{
    if (m_connection)
        m_store->giveBack(std::move(m_connection));
}

Store::Lease Store::lease()
{
    std::unique_lock lock(m_mutex);
    m_returned.wait(lock, [this] { return !m_idle.empty(); });
    auto connection = std::move(m_idle.back());
    m_idle.pop_back();
    return Lease(*this, std::move(connection));
}

void Store::giveBack(std::unique_ptr<sql::Connection> connection)
{
    {
        const std::lock_guard lock(m_mutex);
        m_idle.push_back(std::move(connection));
    }
    m_returned.notify_one();
}

} // namespace ql::gateway
