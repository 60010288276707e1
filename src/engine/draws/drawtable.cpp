/*
 * Holds the draw history in a vector stored oldest first and exposes it newest first (index 0 is
 * the newest). An issue-to-slot map serves lookups, and derived columns are computed as each draw
 * is appended. Every mutating method notifies the listener, some before and after the change, so
 * views stay in step; reads out of range return a shared empty string.
 */
#include "draws/drawtable.h"

#include "text/gbk.h"

#include <algorithm>

namespace ql::engine::draws {
namespace {

// Non-digits count as 0, so short or odd results still yield numbers.
int digitValue(char c)
{
    return (c >= '0' && c <= '9') ? c - '0' : 0;
}

const std::string &emptyText()
{
    // A static empty string, so that out-of-range reads can return a reference that outlives the
    // call.
    static const std::string empty;
    return empty;
}

} // namespace

Derived deriveColumns(std::string_view r)
{
    char c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = (static_cast<std::size_t>(2 + k) < r.size()) ? r[2 + k] : '\0';
    int v[3] = {digitValue(c[0]), digitValue(c[1]), digitValue(c[2])};
    Derived d;
    d.odd = v[2] % 2 == 1;
    // Shape compares characters, not values: "12x00" is Group3 even though its values are 0, 0, 0
    // and its sum is 0.
    if (c[0] == c[1] && c[1] == c[2])
        d.shape = Shape::Leopard;
    else if (c[0] != c[1] && c[1] != c[2] && c[0] != c[2])
        d.shape = Shape::Group6;
    else
        d.shape = Shape::Group3;
    d.sum = v[0] + v[1] + v[2];
    d.span = *std::max_element(v, v + 3) - *std::min_element(v, v + 3);
    return d;
}

std::string parityText(const Derived &d)
{
    static const std::string odd = text::gbk("单"), even = text::gbk("双");
    return d.odd ? odd : even;
}

std::string shapeText(const Derived &d)
{
    static const std::string leopard = text::gbk("豹子"), g6 = text::gbk("组六"), g3 = text::gbk("组三");
    switch (d.shape) {
    case Shape::Leopard:
        return leopard;
    case Shape::Group6:
        return g6;
    case Shape::Group3:
        return g3;
    }
    // Only reached for a value outside the three enumerators; it keeps every path returning.
    return g3;
}

void DrawTable::append(std::string issue, std::string result)
{
    DrawRecord rec;
    rec.derived = deriveColumns(result);
    rec.issue = std::move(issue);
    rec.result = std::move(result);
    // The slot is the one the record is about to take. A repeated issue overwrites the mapping
    // with the newer slot, so lookups find the newest.
    m_position[rec.issue] = m_records.size();
    m_records.push_back(std::move(rec));
}

void DrawTable::addNewest(std::string issue, std::string result)
{
    // Index 0 is reported because the new row appears at the top for views.
    notify(Change::AboutToAddNewest, 0);
    append(std::move(issue), std::move(result));
    notify(Change::AddedNewest, 0);
}

void DrawTable::clearDraws()
{
    notify(Change::AboutToReset, 0);
    m_records.clear();
    m_position.clear();
    notify(Change::Reset, 0);
}

void DrawTable::replaceDraws(const std::vector<std::pair<std::string, std::string>> &oldestFirst)
{
    notify(Change::AboutToReset, 0);
    m_records.clear();
    m_position.clear();
    m_records.reserve(oldestFirst.size());
    // The draws are appended oldest first without per-draw notifications, so views see only the
    // reset pair.
    for (const auto &[issue, result] : oldestFirst)
        append(issue, result);
    notify(Change::Reset, 0);
}

const std::string &DrawTable::issueAt(long long index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_records.size())
        return emptyText();
    return at(static_cast<std::size_t>(index)).issue;
}

const std::string &DrawTable::resultAt(long long index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_records.size())
        return emptyText();
    return at(static_cast<std::size_t>(index)).result;
}

long long DrawTable::indexOfIssue(std::string_view issue) const
{
    auto it = m_position.find(std::string(issue));
    if (it == m_position.end())
        return -1;
    // Converts a vector slot to the newest-first index: with 10 records, slot 9 is index 0 and
    // slot 0 is index 9.
    return static_cast<long long>(m_records.size() - 1 - it->second);
}

void DrawTable::setPlanCell(std::size_t index, std::string planText)
{
    // An out-of-range index is ignored, and no notification is sent.
    if (index >= m_records.size())
        return;
    mut(index).planCell = std::move(planText);
    notify(Change::Cells, index);
}

void DrawTable::setVerdict(std::size_t index, bool hit)
{
    if (index >= m_records.size())
        return;
    mut(index).verdict = hit ? Verdict::Hit : Verdict::Miss;
    notify(Change::Cells, index);
}

void DrawTable::clearCells()
{
    // Every row is cleared first, then a single AllCells notification covers them all.
    for (auto &r : m_records) {
        r.planCell.clear();
        r.verdict = Verdict::None;
    }
    notify(Change::AllCells, 0);
}

const std::vector<StartSelector> &startSelectors()
{
    static const std::vector<StartSelector> selectors {
        {text::gbk("最近20期"), 20}, {text::gbk("最近40期"), 40}, {text::gbk("最近100期"), 100}};
    return selectors;
}

std::string DrawTable::resolveStartIssue(std::string_view selector) const
{
    // The selector must match exactly. "最近20期" maps to issueAt(19), which is empty when fewer than
    // 20 draws are held.
    for (const StartSelector &s : startSelectors())
        if (selector == s.text)
            return issueAt(s.newest - 1);
    return std::string(selector);
}

std::vector<std::pair<std::string, std::string>> DrawTable::oldestFirst() const
{
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(m_records.size());
    // m_records is already oldest first, so this is a straight copy.
    for (const auto &r : m_records)
        out.emplace_back(r.issue, r.result);
    return out;
}

} // namespace ql::engine::draws
