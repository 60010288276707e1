#pragma once
// Where the feed's parsers put the records they accept. The merge rule only needs the newest
// issue and a way to add on top, so the same parsers fill the program's DrawTable on the UI
// thread or a plain list on a worker thread that the UI copies over later.

#include "draws/drawfile.h"

#include <string>
#include <vector>

namespace ql::engine::draws {
class DrawTable;
}

namespace ql::engine::feed {

class DrawSink {
public:
    virtual ~DrawSink() = default;
    // The newest issue held; empty when nothing is held.
    virtual std::string newestIssue() const = 0;
    virtual void addNewest(std::string issue, std::string result) = 0;
};

class DrawTableSink final : public DrawSink {
public:
    explicit DrawTableSink(draws::DrawTable &table)
        : m_table(table)
    {
    }
    std::string newestIssue() const override;
    void addNewest(std::string issue, std::string result) override;

private:
    draws::DrawTable &m_table;
};

// Collects records in the order they are accepted, which is oldest first because every
// accepted record is newer than the one before it.
class RecordListSink final : public DrawSink {
public:
    explicit RecordListSink(std::vector<draws::DrawLine> &records)
        : m_records(records)
    {
    }
    std::string newestIssue() const override;
    void addNewest(std::string issue, std::string result) override;

private:
    std::vector<draws::DrawLine> &m_records;
};

} // namespace ql::engine::feed
