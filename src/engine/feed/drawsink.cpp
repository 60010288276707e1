/*
 * Two DrawSink adapters: one forwards to a DrawTable, whose newest draw is index 0, and the other
 * appends to a caller-owned list whose last element is the newest.
 */
#include "feed/drawsink.h"

#include "draws/drawtable.h"

namespace ql::engine::feed {

std::string DrawTableSink::newestIssue() const
{
    return m_table.newestIssue();
}

void DrawTableSink::addNewest(std::string issue, std::string result)
{
    m_table.addNewest(std::move(issue), std::move(result));
}

std::string RecordListSink::newestIssue() const
{
    // An empty list reports an empty issue, as DrawSink requires.
    return m_records.empty() ? std::string() : m_records.back().first;
}

void RecordListSink::addNewest(std::string issue, std::string result)
{
    m_records.emplace_back(std::move(issue), std::move(result));
}

} // namespace ql::engine::feed
