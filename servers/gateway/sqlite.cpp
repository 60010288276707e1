#include "sqlite.h"

#include <sqlite3.h>

namespace ql::gateway::sql {
namespace {

static_assert(kRow == SQLITE_ROW && kDone == SQLITE_DONE);

// Long enough to wait out another writer's transaction (they are short), short enough that a
// stuck lock shows as a refusal instead of a hung request.
constexpr int kBusyTimeoutMs = 5000;

} // namespace

Use::Use(sqlite3_stmt *statement)
    : m_statement(statement)
{
}

Use::Use(Use &&other) noexcept
    : m_statement(other.m_statement)
{
    other.m_statement = nullptr;
}

Use::~Use()
{
    if (m_statement) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
}

Use &Use::bind(int index, std::string_view text)
{
    sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Use &Use::bind(int index, std::int64_t number)
{
    sqlite3_bind_int64(m_statement, index, number);
    return *this;
}

int Use::step()
{
    return sqlite3_step(m_statement);
}

bool Use::next()
{
    return step() == SQLITE_ROW;
}

bool Use::execute()
{
    return step() == SQLITE_DONE;
}

bool Use::rows(std::vector<Row> &out, std::size_t limit)
{
    const int columns = sqlite3_column_count(m_statement);
    while (out.size() < limit) {
        const int rc = step();
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW)
            return false;
        Row row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(text(c));
        out.push_back(std::move(row));
    }
    return true;
}

std::string Use::text(int column) const
{
    const auto *p = sqlite3_column_text(m_statement, column);
    if (!p)
        return {};
    return std::string(
        reinterpret_cast<const char *>(p), static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

std::int64_t Use::number(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

engine::Result<std::unique_ptr<Connection>> Connection::open(const std::string &path, bool create)
{
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return engine::Error {"cannot open " + path + ": " + message};
    }
    std::unique_ptr<Connection> connection(new Connection(db));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // WAL lets readers go on while a post is written; FULL makes an answered post survive a
    // crash of the process or of the machine.
    if (!connection->exec("PRAGMA journal_mode=WAL") || !connection->exec("PRAGMA synchronous=FULL")
        || !connection->exec("PRAGMA foreign_keys=ON"))
        return engine::Error {"cannot set up " + path + ": " + connection->lastError()};
    return connection;
}

Connection::Connection(sqlite3 *db)
    : m_db(db)
{
}

Connection::~Connection()
{
    for (auto &[text, statement] : m_prepared)
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

engine::Result<Use> Connection::prepare(std::string_view sql)
{
    auto it = m_prepared.find(std::string(sql));
    if (it == m_prepared.end()) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v3(
                m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
            != SQLITE_OK)
            return engine::Error {lastError()};
        it = m_prepared.emplace(std::string(sql), statement).first;
    }
    return Use(it->second);
}

bool Connection::exec(std::string_view sql)
{
    return sqlite3_exec(m_db, std::string(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string Connection::lastError() const
{
    return sqlite3_errmsg(m_db);
}

int Connection::changes() const
{
    return sqlite3_changes(m_db);
}

std::int64_t Connection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

Transaction::Transaction(Connection &connection)
    : m_connection(connection)
    , m_begun(connection.exec("BEGIN IMMEDIATE"))
{
}

Transaction::~Transaction()
{
    if (m_begun && !m_done)
        m_connection.exec("ROLLBACK");
}

bool Transaction::commit()
{
    if (!m_begun || m_done)
        return false;
    m_done = m_connection.exec("COMMIT");
    return m_done;
}

} // namespace ql::gateway::sql
