#include "store.h"

#include "seed.h"
#include "tokens.h"

#include <sys/stat.h>

namespace ql::gateway {
namespace {

constexpr int kSchemaVersion = 1;
// Letters and digits: about 357 bits.
constexpr std::size_t kTokenSecretLength = 60;

// 级别 and 备注1 hold numbers, so that levels order and compare as numbers against the
// program's quoted '0' and '1'; ids of posts are never reused, so a late view count cannot land
// on a newer post. post_log is the server's own: it is no table a statement can name.
constexpr std::string_view kSqliteSchema = R"(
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

constexpr std::string_view kPostgresScheme = "postgresql://";
constexpr std::string_view kShortPostgresScheme = "postgres://";
constexpr std::string_view kSqliteScheme = "sqlite:";

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool fileExists(const std::string &path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0;
}

// The secret every process on the database signs its tokens with: made once, with the schema.
bool makeTokenSecret(sql::Connection &db)
{
    if (!db.sharedByProcesses())
        return true;
    auto use = db.prepare("INSERT INTO gateway_secret (secret) VALUES (?1)");
    return use && use->bind(1, randomToken(kTokenSecretLength)).execute();
}

// Creates and fills a database nobody has set up, in one transaction: a crash in between leaves
// one that the next start sets up again, and of two processes starting at once on a new
// database one sets it up and the other finds it done.
engine::Result<bool> setUp(sql::Connection &db, const Store::Options &options, const engine::text::DateTime &now)
{
    sql::Transaction transaction(db);
    if (!transaction.begun())
        return engine::Error {db.lastError()};
    const auto version = db.schemaVersion();
    if (!version)
        return engine::Error {version.error()};
    if (*version == kSchemaVersion)
        return false;
    if (*version != 0)
        return engine::Error {"schema version " + std::to_string(*version) + " is not one this gateway knows"};
    const auto tables = db.tableCount();
    if (!tables)
        return engine::Error {tables.error()};
    if (*tables != 0)
        return engine::Error {"it holds tables of something else"};
    if (!db.createTables(kSqliteSchema))
        return engine::Error {db.lastError()};
    if (auto r = options.fill ? options.fill(db) : seedDatabase(db, options.publicUrl, now); !r)
        return engine::Error {r.error()};
    if (!makeTokenSecret(db) || !db.setSchemaVersion(kSchemaVersion) || !transaction.commit())
        return engine::Error {db.lastError()};
    return true;
}

// The admin commands and a migration want a database that is there already.
engine::Result<bool> checkSetUp(sql::Connection &db)
{
    const auto version = db.schemaVersion();
    if (!version)
        return engine::Error {version.error()};
    if (*version == 0)
        return engine::Error {"it holds no gateway database (a gateway started on it sets one up)"};
    if (*version != kSchemaVersion)
        return engine::Error {"schema version " + std::to_string(*version) + " is not one this gateway knows"};
    return false;
}

} // namespace

engine::Result<Location> parseLocation(const std::string &text)
{
    if (startsWith(text, kPostgresScheme) || startsWith(text, kShortPostgresScheme))
        return Location {sql::Backend::Postgres, text};
    const std::string file = startsWith(text, kSqliteScheme) ? text.substr(kSqliteScheme.size()) : text;
    if (file.empty())
        return engine::Error {"--db wants sqlite:FILE, FILE or a postgresql:// address"};
    return Location {sql::Backend::Sqlite, file};
}

std::string shownLocation(const std::string &text)
{
    if (!startsWith(text, kPostgresScheme) && !startsWith(text, kShortPostgresScheme))
        return text;
    std::string shown = text;
    // postgresql://user:password@host/…: the password is what lies between the first ":" after
    // the scheme and the "@" of the user part.
    const std::size_t from = shown.find("://") + 3;
    const std::size_t at = shown.find('@', from);
    const std::size_t slash = shown.find('/', from);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        const std::size_t colon = shown.find(':', from);
        if (colon != std::string::npos && colon < at)
            shown.replace(colon + 1, at - colon - 1, "***");
    }
    // …?password=secret&…
    for (std::size_t p = shown.find("password="); p != std::string::npos; p = shown.find("password=", p + 1)) {
        const std::size_t start = p + std::string_view("password=").size();
        const std::size_t end = shown.find('&', start);
        shown.replace(start, (end == std::string::npos ? shown.size() : end) - start, "***");
    }
    return shown;
}

engine::Result<std::unique_ptr<Store>> Store::open(const Options &options, const engine::text::DateTime &now)
{
    const auto location = parseLocation(options.database);
    if (!location)
        return engine::Error {location.error()};
    const bool sqlite = location->backend == sql::Backend::Sqlite;
    const std::string shown = shownLocation(options.database);
    if (sqlite && !options.create && !fileExists(location->target))
        return engine::Error {"no database " + location->target};
    std::unique_ptr<Store> store(new Store());
    store->m_backend = location->backend;
    for (std::size_t i = 0; i < std::max<std::size_t>(options.connections, 1); ++i) {
        auto connection
            = sqlite ? sql::openSqlite(location->target, options.create) : sql::openPostgres(location->target);
        if (!connection)
            return engine::Error {connection.error()};
        if (i == 0) {
            // A file the admin commands open was made by a server; keep it as it always was.
            auto seeded = sqlite || options.create ? setUp(**connection, options, now) : checkSetUp(**connection);
            if (!seeded)
                return engine::Error {(sqlite ? location->target : shown) + ": " + seeded.error()};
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
