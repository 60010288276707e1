#pragma once
// What the gateway needs of a database, whichever holds the data: connections that keep their
// prepared statements, statements that reset themselves when a use ends, and transactions that
// roll back unless committed. Only our own constant SQL texts are ever prepared (parameters
// written ?1, ?2 …); request values go in as bound parameters.

#include "result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ql::gateway::sql {

using Row = std::vector<std::string>;

// What a step of a statement gives: a row to read, the end of the statement, or a failure
// (whose text the connection's lastError() holds).
enum class Step { HasRow, Done, Error };

// A prepared statement as a connection keeps it.
class Statement {
public:
    virtual ~Statement() = default;
    virtual void bind(int index, std::string_view text) = 0;
    virtual void bind(int index, std::int64_t number) = 0;
    virtual Step step() = 0;
    virtual int columns() const = 0;
    virtual std::string text(int column) const = 0;
    virtual std::int64_t number(int column) const = 0;
    // Back to unbound and not yet run.
    virtual void reset() = 0;
};

// One use of a prepared statement: bind, step, read; reset and unbound again when it ends.
class Use {
public:
    explicit Use(Statement *statement);
    Use(Use &&other) noexcept;
    Use(const Use &) = delete;
    Use &operator=(const Use &) = delete;
    Use &operator=(Use &&) = delete;
    ~Use();

    Use &bind(int index, std::string_view text); // index from 1
    Use &bind(int index, std::int64_t number);

    Step step();
    // One step: true when it gave a row / when the statement ran to its end.
    bool next();
    bool execute();
    // Every remaining row, at most `limit`; false on an error.
    bool rows(std::vector<Row> &out, std::size_t limit);
    std::string text(int column) const;
    std::int64_t number(int column) const;

private:
    Statement *m_statement;
};

enum class Backend { Sqlite, Postgres };

class Connection {
public:
    virtual ~Connection() = default;
    Connection() = default;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    virtual Backend backend() const = 0;

    // What each database keeps its own way. The schema version of the gateway's tables: 0 for
    // a database nobody has set up.
    virtual engine::Result<int> schemaVersion() = 0;
    virtual bool setSchemaVersion(int version) = 0;
    // Tables of any kind in the database (the gateway sets itself up only in an empty one).
    virtual engine::Result<std::int64_t> tableCount() = 0;
    // Creates the gateway's tables, given in SQLite's words, in the database's own, with what
    // the database needs besides them.
    virtual bool createTables(std::string_view sqliteSchema) = 0;
    // Whether gateway processes that share the database share through it what they must agree
    // on (the secret their tokens are signed with).
    virtual bool sharedByProcesses() const = 0;
    // A statement prepared once per connection and kept.
    engine::Result<Use> prepare(std::string_view sql);
    // Statements without parameters (schema, transaction control).
    virtual bool exec(std::string_view sql) = 0;
    virtual std::string lastError() const = 0;
    // Rows the last insert, update or delete changed.
    virtual int changes() const = 0;

    // Begins a transaction that holds the store's write lock from its start: every writer, in
    // this process or another, waits for it, so checks and the write they guard see the same
    // data. Ends with commit() or rollback().
    virtual bool beginWrite() = 0;
    // False when the transaction did not commit (on some databases a failed one answers COMMIT
    // with a rollback).
    virtual bool commit() = 0;
    virtual void rollback() = 0;

protected:
    // Called before each prepare: a chance to find the session sound.
    virtual void refresh() { }
    virtual engine::Result<std::unique_ptr<Statement>> makeStatement(std::string_view sql) = 0;
    // The statements go before the database handle they were made on is closed.
    void dropStatements() { m_prepared.clear(); }

private:
    std::unordered_map<std::string, std::unique_ptr<Statement>> m_prepared;
};

// Rolls back unless committed.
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

// The first column of the first row of a statement without parameters, as a number.
engine::Result<std::int64_t> firstNumber(Connection &db, std::string_view sql);

// SQLite: opens (creating when `create`) the file; WAL, a busy timeout and full syncs are set.
engine::Result<std::unique_ptr<Connection>> openSqlite(const std::string &path, bool create);

// PostgreSQL through libpq: `conninfo` is a postgresql:// address or key=value settings.
engine::Result<std::unique_ptr<Connection>> openPostgres(const std::string &conninfo);

} // namespace ql::gateway::sql
