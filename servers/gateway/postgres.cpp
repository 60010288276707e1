// The PostgreSQL side of database.h, on libpq: the store several gateway processes share.

#include "database.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace ql::gateway::sql {
namespace {

// The key of the advisory lock every write transaction holds: the one lock that all gateway
// processes on a database share, as a file lock is shared by all users of one SQLite file.
constexpr std::string_view kBeginWrite = "BEGIN; SELECT pg_advisory_xact_lock(7129508417)";

std::string trimmed(const char *message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// What PostgreSQL holds besides the gateway's tables: what processes that share the database
// must share: the secret tokens are signed with, the tokens used (unlogged: a token lives
// minutes; a database crash forgets which of the last minutes' tokens were used, and no more),
// and the schema version.
constexpr std::string_view kPostgresOnly = R"(
CREATE UNLOGGED TABLE gateway_used_tokens (token TEXT PRIMARY KEY, expires BIGINT NOT NULL);
CREATE TABLE gateway_secret (secret TEXT NOT NULL);
CREATE TABLE gateway_schema (version INTEGER NOT NULL);
)";

void replaceAll(std::string &text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The SQLite tables in PostgreSQL's words, so that both hold the same: its own kind of id that
// counts up and is never given twice, and 64-bit whole numbers as SQLite's INTEGER is.
std::string postgresSchema(std::string_view sqliteSchema)
{
    std::string schema(sqliteSchema);
    replaceAll(schema, "INTEGER PRIMARY KEY AUTOINCREMENT", "BIGSERIAL PRIMARY KEY");
    replaceAll(schema, "INTEGER", "BIGINT");
    return schema + std::string(kPostgresOnly);
}

// Our SQL texts number their parameters ?1, ?2 …; PostgreSQL writes them $1, $2 ….
std::string dollarParameters(std::string_view sql)
{
    std::string out(sql);
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i] == '?' && out[i + 1] >= '1' && out[i + 1] <= '9')
            out[i] = '$';
    return out;
}

class PgConnection;

class PgStatement final : public Statement {
public:
    PgStatement(PgConnection &connection, std::string name, std::string sql)
        : m_connection(connection)
        , m_name(std::move(name))
        , m_sql(std::move(sql))
    {
    }
    ~PgStatement() override { PQclear(m_result); }
    PgStatement(const PgStatement &) = delete;
    PgStatement &operator=(const PgStatement &) = delete;

    // Prepares it on the server for the connection's current session.
    bool prepare();

    void bind(int index, std::string_view text) override
    {
        auto &slot = parameter(index);
        // libpq takes parameters as C strings: a zero byte would cut the value short unseen.
        if (text.find('\0') != std::string_view::npos)
            m_badValue = true;
        slot = std::string(text);
    }
    void bind(int index, std::int64_t number) override { parameter(index) = std::to_string(number); }
    Step step() override;
    int columns() const override { return m_result ? PQnfields(m_result) : 0; }
    std::string text(int column) const override
    {
        if (!m_result || m_row < 0 || PQgetisnull(m_result, m_row, column))
            return {};
        return std::string(
            PQgetvalue(m_result, m_row, column), static_cast<std::size_t>(PQgetlength(m_result, m_row, column)));
    }
    std::int64_t number(int column) const override { return std::strtoll(text(column).c_str(), nullptr, 10); }
    void reset() override
    {
        PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
        m_parameters.clear();
        m_badValue = false;
    }

private:
    std::string &parameter(int index)
    {
        const auto at = static_cast<std::size_t>(index < 1 ? 1 : index);
        if (m_parameters.size() < at)
            m_parameters.resize(at);
        return m_parameters[at - 1];
    }

    PgConnection &m_connection;
    std::string m_name;
    std::string m_sql;
    std::uint64_t m_session = 0; // the connection's session it was prepared in
    std::vector<std::string> m_parameters;
    bool m_badValue = false;
    PGresult *m_result = nullptr;
    int m_row = -1;
};

class PgConnection final : public Connection {
public:
    explicit PgConnection(PGconn *connection)
        : m_connection(connection)
    {
    }
    ~PgConnection() override
    {
        dropStatements();
        PQfinish(m_connection);
    }

    Backend backend() const override { return Backend::Postgres; }

    // The version is a table of the gateway's own, made with the schema.
    engine::Result<int> schemaVersion() override
    {
        auto present = firstNumber(*this,
            "SELECT count(*) FROM information_schema.tables "
            "WHERE table_schema=current_schema() AND table_name='gateway_schema'");
        if (!present)
            return engine::Error {present.error()};
        if (*present == 0)
            return 0;
        auto version = firstNumber(*this, "SELECT coalesce(max(version),0) FROM gateway_schema");
        if (!version)
            return engine::Error {version.error()};
        return static_cast<int>(*version);
    }
    bool setSchemaVersion(int version) override
    {
        return exec("INSERT INTO gateway_schema (version) VALUES (" + std::to_string(version) + ")");
    }
    engine::Result<std::int64_t> tableCount() override
    {
        return firstNumber(*this, "SELECT count(*) FROM information_schema.tables WHERE table_schema=current_schema()");
    }
    bool createTables(std::string_view sqliteSchema) override { return exec(postgresSchema(sqliteSchema)); }
    // Gateway processes on one database share their tokens' secret and the tokens used.
    bool sharedByProcesses() const override { return true; }

    bool exec(std::string_view sql) override
    {
        refresh();
        PGresult *result = PQexec(m_connection, std::string(sql).c_str());
        const bool ok = finished(result);
        PQclear(result);
        return ok;
    }

    std::string lastError() const override { return m_error.empty() ? trimmed(PQerrorMessage(m_connection)) : m_error; }
    int changes() const override { return m_changes; }

    bool beginWrite() override
    {
        if (!exec(kBeginWrite)) {
            rollback();
            return false;
        }
        m_inTransaction = true;
        return true;
    }

    bool commit() override
    {
        PGresult *result = PQexec(m_connection, "COMMIT");
        // An aborted transaction answers COMMIT with the command status ROLLBACK.
        const bool ok = finished(result) && std::string_view(PQcmdStatus(result)) == "COMMIT";
        if (finished(result) && !ok)
            m_error = "the transaction was rolled back";
        PQclear(result);
        m_inTransaction = false;
        return ok;
    }

    void rollback() override
    {
        PQclear(PQexec(m_connection, "ROLLBACK"));
        m_inTransaction = false;
    }

    PGconn *handle() { return m_connection; }
    std::uint64_t session() const { return m_session; }

    // Notes how a command ended: its error for lastError(), the rows it changed for changes().
    bool finished(PGresult *result)
    {
        const auto status = PQresultStatus(result);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            m_error.clear();
            m_changes = std::atoi(PQcmdTuples(result));
            return true;
        }
        m_error = result ? trimmed(PQresultErrorMessage(result)) : trimmed(PQerrorMessage(m_connection));
        if (m_error.empty())
            m_error = "no answer from the database";
        return false;
    }

    void failed(std::string message) { m_error = std::move(message); }

    // Our texts and the answers are UTF-8 whatever the server's default; a lock another
    // transaction holds too long ends in a refusal, not a hung request; notices (such as
    // "already exists") are no errors.
    bool setUpSession()
    {
        return PQsetClientEncoding(m_connection, "UTF8") == 0
            && exec("SET client_min_messages = warning; SET lock_timeout = '5s'");
    }

protected:
    engine::Result<std::unique_ptr<Statement>> makeStatement(std::string_view sql) override
    {
        auto statement
            = std::make_unique<PgStatement>(*this, "ql" + std::to_string(m_statements++), dollarParameters(sql));
        if (!statement->prepare())
            return engine::Error {lastError()};
        return std::unique_ptr<Statement>(std::move(statement));
    }

    // A server restart or a dropped link leaves the session dead; the next request opens a new
    // one (statements are prepared again in it). Never inside a transaction: what ran before
    // in it is gone, so the transaction must fail whole.
    void refresh() override
    {
        if (m_inTransaction || PQstatus(m_connection) == CONNECTION_OK)
            return;
        PQreset(m_connection);
        ++m_session;
        if (PQstatus(m_connection) == CONNECTION_OK)
            setUpSession();
    }

private:
    PGconn *m_connection;
    std::uint64_t m_session = 1;
    bool m_inTransaction = false;
    std::string m_error;
    int m_changes = 0;
    std::size_t m_statements = 0;
};

bool PgStatement::prepare()
{
    PGresult *result = PQprepare(m_connection.handle(), m_name.c_str(), m_sql.c_str(), 0, nullptr);
    const bool ok = m_connection.finished(result);
    PQclear(result);
    if (ok)
        m_session = m_connection.session();
    return ok;
}

Step PgStatement::step()
{
    if (!m_result) {
        if (m_badValue) {
            m_connection.failed("a value holds a zero byte");
            return Step::Error;
        }
        if (m_session != m_connection.session() && !prepare())
            return Step::Error;
        std::vector<const char *> values;
        values.reserve(m_parameters.size());
        for (const auto &p : m_parameters)
            values.push_back(p.c_str());
        m_result = PQexecPrepared(
            m_connection.handle(), m_name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
        if (!m_connection.finished(m_result))
            return Step::Error;
        m_row = -1;
    }
    // A step after a failed run fails again; it never reads as a statement that ran.
    const auto status = PQresultStatus(m_result);
    if (status == PGRES_COMMAND_OK)
        return Step::Done;
    if (status != PGRES_TUPLES_OK)
        return Step::Error;
    ++m_row;
    return m_row < PQntuples(m_result) ? Step::HasRow : Step::Done;
}

} // namespace

engine::Result<std::unique_ptr<Connection>> openPostgres(const std::string &conninfo)
{
    PGconn *connection = PQconnectdb(conninfo.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        std::string message = connection ? trimmed(PQerrorMessage(connection)) : "out of memory";
        PQfinish(connection);
        return engine::Error {"cannot connect to PostgreSQL: " + message};
    }
    std::unique_ptr<PgConnection> pg(new PgConnection(connection));
    // Notices go to stderr unless taken; the request log is no place for them.
    PQsetNoticeProcessor(
        connection, [](void *, const char *) {}, nullptr);
    if (!pg->setUpSession())
        return engine::Error {"cannot set up the PostgreSQL session: " + pg->lastError()};
    return std::unique_ptr<Connection>(std::move(pg));
}

} // namespace ql::gateway::sql
