// The SQLite side of database.h: the default store, one file beside the server.

#include "database.h"

#include <sqlite3.h>

#include <string>

namespace ql::gateway::sql {
namespace {

// Long enough to wait out another writer's transaction (they are short), short enough that a
// stuck lock shows as a refusal instead of a hung request.
constexpr int kBusyTimeoutMs = 5000;

class SqliteStatement final : public Statement {
public:
    explicit SqliteStatement(sqlite3_stmt *statement)
        : m_statement(statement)
    {
    }
    ~SqliteStatement() override { sqlite3_finalize(m_statement); }
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    void bind(int index, std::string_view text) override
    {
        sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void bind(int index, std::int64_t number) override { sqlite3_bind_int64(m_statement, index, number); }
    Step step() override
    {
        switch (sqlite3_step(m_statement)) {
        case SQLITE_ROW:
            return Step::HasRow;
        case SQLITE_DONE:
            return Step::Done;
        default:
            return Step::Error;
        }
    }
    int columns() const override { return sqlite3_column_count(m_statement); }
    std::string text(int column) const override
    {
        const auto *p = sqlite3_column_text(m_statement, column);
        if (!p)
            return {};
        return std::string(
            reinterpret_cast<const char *>(p), static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
    }
    std::int64_t number(int column) const override { return sqlite3_column_int64(m_statement, column); }
    void reset() override
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

private:
    sqlite3_stmt *m_statement;
};

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(sqlite3 *db)
        : m_db(db)
    {
    }
    ~SqliteConnection() override
    {
        dropStatements();
        sqlite3_close(m_db);
    }

    Backend backend() const override { return Backend::Sqlite; }

    // The version lives in the file's header, where SQLite keeps a number for its users.
    engine::Result<int> schemaVersion() override
    {
        auto version = firstNumber(*this, "PRAGMA user_version");
        if (!version)
            return engine::Error {version.error()};
        return static_cast<int>(*version);
    }
    bool setSchemaVersion(int version) override { return exec("PRAGMA user_version=" + std::to_string(version)); }
    engine::Result<std::int64_t> tableCount() override
    {
        return firstNumber(*this, "SELECT count(*) FROM sqlite_master");
    }
    bool createTables(std::string_view sqliteSchema) override { return exec(sqliteSchema); }
    // One file, one process's tokens.
    bool sharedByProcesses() const override { return false; }

    bool exec(std::string_view sql) override
    {
        return sqlite3_exec(m_db, std::string(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    std::string lastError() const override { return sqlite3_errmsg(m_db); }
    int changes() const override { return sqlite3_changes(m_db); }

    // IMMEDIATE takes the write lock before anything is read.
    bool beginWrite() override { return exec("BEGIN IMMEDIATE"); }
    bool commit() override { return exec("COMMIT"); }
    void rollback() override { exec("ROLLBACK"); }

protected:
    engine::Result<std::unique_ptr<Statement>> makeStatement(std::string_view sql) override
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v3(
                m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
            != SQLITE_OK)
            return engine::Error {lastError()};
        return std::unique_ptr<Statement>(new SqliteStatement(statement));
    }

private:
    sqlite3 *m_db;
};

} // namespace

engine::Result<std::unique_ptr<Connection>> openSqlite(const std::string &path, bool create)
{
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return engine::Error {"cannot open " + path + ": " + message};
    }
    std::unique_ptr<Connection> connection(new SqliteConnection(db));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // WAL lets readers go on while a post is written; FULL makes an answered post survive a
    // crash of the process or of the machine.
    if (!connection->exec("PRAGMA journal_mode=WAL") || !connection->exec("PRAGMA synchronous=FULL")
        || !connection->exec("PRAGMA foreign_keys=ON"))
        return engine::Error {"cannot set up " + path + ": " + connection->lastError()};
    return connection;
}

} // namespace ql::gateway::sql
