/*
 * Hands out short uses of the prepared statements each connection keeps, and guards write
 * transactions. Connection::prepare creates a statement only when its SQL text is not yet in the
 * connection's map, then lends a Use the raw pointer. The Use binds, steps and reads, and its
 * destructor resets the statement for the next prepare of the same text. Transaction rolls back on
 * destruction unless commit succeeded.
 */
#include "database.h"

namespace ql::gateway::sql {

Use::Use(Statement *statement)
    : m_statement(statement)
{
}

Use::Use(Use &&other) noexcept
    : m_statement(other.m_statement)
{
    // Nulling the source means only the moved-to Use resets the statement when it ends.
    other.m_statement = nullptr;
}

Use::~Use()
{
    if (m_statement)
        m_statement->reset();
}

Use &Use::bind(int index, std::string_view text)
{
    m_statement->bind(index, text);
    return *this;
}

Use &Use::bind(int index, std::int64_t number)
{
    m_statement->bind(index, number);
    return *this;
}

Step Use::step()
{
    return m_statement->step();
}

bool Use::next()
{
    return step() == Step::HasRow;
}

bool Use::execute()
{
    return step() == Step::Done;
}

bool Use::rows(std::vector<Row> &out, std::size_t limit)
{
    while (out.size() < limit) {
        const Step step = this->step();
        if (step == Step::Done)
            return true;
        // Step::Error ends the loop with false; rows already appended stay in out.
        if (step != Step::HasRow)
            return false;
        // Some databases know the columns only once the statement has run.
        const int columns = m_statement->columns();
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
    return m_statement->text(column);
}

std::int64_t Use::number(int column) const
{
    return m_statement->number(column);
}

engine::Result<Use> Connection::prepare(std::string_view sql)
{
    refresh();
    auto it = m_prepared.find(std::string(sql));
    if (it == m_prepared.end()) {
        auto statement = makeStatement(sql);
        if (!statement)
            return engine::Error {statement.error()};
        it = m_prepared.emplace(std::string(sql), std::move(*statement)).first;
    }
    return Use(it->second.get());
}

Transaction::Transaction(Connection &connection)
    : m_connection(connection)
    , m_begun(connection.beginWrite())
{
}

Transaction::~Transaction()
{
    if (m_begun && !m_done)
        m_connection.rollback();
}

bool Transaction::commit()
{
    if (!m_begun || m_done)
        return false;
    m_done = m_connection.commit();
    return m_done;
}

engine::Result<std::int64_t> firstNumber(Connection &db, std::string_view sql)
{
    auto use = db.prepare(sql);
    if (!use)
        return engine::Error {use.error()};
    // No first row, whether the statement ended empty or failed, reports the connection's last
    // error text.
    if (!use->next())
        return engine::Error {db.lastError()};
    return use->number(0);
}

} // namespace ql::gateway::sql
