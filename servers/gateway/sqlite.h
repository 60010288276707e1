#pragma once
// A thin hold on SQLite's C API: connections that keep their prepared statements, statements
// that reset themselves when a use ends, and transactions that roll back unless committed.
// Only our own constant SQL texts are ever prepared; request values go in as bound parameters.

#include "result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ql::gateway::sql {

using Row = std::vector<std::string>;

// What a step gives besides an error code (SQLITE_ROW and SQLITE_DONE).
inline constexpr int kRow = 100;
inline constexpr int kDone = 101;

// One use of a prepared statement: bind, step, read; reset and unbound again when it ends.
class Use {
public:
    explicit Use(sqlite3_stmt *statement);
    Use(Use &&other) noexcept;
    Use(const Use &) = delete;
    Use &operator=(const Use &) = delete;
    Use &operator=(Use &&) = delete;
    ~Use();

    Use &bind(int index, std::string_view text); // index from 1
    Use &bind(int index, std::int64_t number);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // One step: true when it gave a row / when the statement ran to its end.
    bool next();
    bool execute();
    // Every remaining row, at most `limit`; false on an error.
    bool rows(std::vector<Row> &out, std::size_t limit);
    std::string text(int column) const;
    std::int64_t number(int column) const;

private:
    sqlite3_stmt *m_statement;
};

class Connection {
public:
    // Opens (creating when `create`) the file; WAL, a busy timeout and full syncs are set here.
    static engine::Result<std::unique_ptr<Connection>> open(const std::string &path, bool create);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // A statement prepared once per connection and kept.
    engine::Result<Use> prepare(std::string_view sql);
    // Statements without results (schema, pragmas, transaction control).
    bool exec(std::string_view sql);
    std::string lastError() const;
    int changes() const;
    std::int64_t lastInsertId() const;

private:
    explicit Connection(sqlite3 *db);
    sqlite3 *m_db;
    std::unordered_map<std::string, sqlite3_stmt *> m_prepared;
};

// BEGIN IMMEDIATE on construction: the write lock is taken before anything is read, so checks
// and the write they guard see the same data. Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    bool begun() const { return m_begun; }
    bool commit();

private:
    Connection &m_connection;
    bool m_begun = false;
    bool m_done = false;
};

} // namespace ql::gateway::sql
