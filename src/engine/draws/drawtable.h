#pragma once
// The draw history of the selected lottery, newest first (index 0), with the columns derived
// from each result and the plan/verdict cells that plan runs write. A plain model: views keep
// themselves in step through the change callback.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ql::engine::draws {

enum class Shape { Leopard, Group6, Group3 }; // 豹子, 组六, 组三
enum class Verdict { None, Hit, Miss };

struct Derived {
    bool odd = false; // of the 个 digit
    Shape shape = Shape::Group6;
    int sum = 0; // of the 百, 十, 个 digits
    int span = 0; // largest minus smallest of them
};

// Derived columns of a result text: characters 3 to 5, non-digits counting as 0 (compared
// as characters for the shape).
Derived deriveColumns(std::string_view result);

// Texts of the derived columns, in GBK.
std::string parityText(const Derived &d); // "单" / "双"
std::string shapeText(const Derived &d); // "豹子" / "组六" / "组三"

struct DrawRecord {
    std::string issue; // 11 digits
    std::string result; // 5 digits, as received
    Derived derived;
    std::string planCell;
    Verdict verdict = Verdict::None;
};

// The start-issue selectors that the plan and search panels list, in their order: "最近N期"
// stands for the N-th newest draw.
struct StartSelector {
    std::string text; // GBK
    long long newest = 0;
};
const std::vector<StartSelector> &startSelectors();

class DrawTable {
public:
    // What changes, for views: a row about to be / just inserted at the top, all rows about
    // to be / just replaced (emptied or refilled), one row's plan/verdict cells, or every
    // row's cells.
    enum class Change { AboutToAddNewest, AddedNewest, AboutToReset, Reset, Cells, AllCells };
    using Listener = std::function<void(Change, std::size_t index)>;

    // Views listen to the table they were given: a copy (a plan run's snapshot) starts with no
    // listener, and a table copied or moved into keeps its own.
    void setListener(Listener l) { m_listener.call = std::move(l); }

    void addNewest(std::string issue, std::string result);
    void clearDraws();
    // A full load: every draw replaced by `oldestFirst` (as addNewest in that order would
    // leave them), reported to views as one reset rather than a change per draw.
    void replaceDraws(const std::vector<std::pair<std::string, std::string>> &oldestFirst);
    std::size_t drawCount() const { return m_records.size(); }
    // Empty texts at or beyond the end (and for negative indices).
    const std::string &issueAt(long long index) const;
    const std::string &resultAt(long long index) const;
    const std::string &newestIssue() const { return issueAt(0); }
    // Index of the newest record whose issue equals the text exactly; -1 when none.
    long long indexOfIssue(std::string_view issue) const;
    const DrawRecord &at(std::size_t index) const { return m_records[m_records.size() - 1 - index]; }

    void setPlanCell(std::size_t index, std::string planText);
    void setVerdict(std::size_t index, bool hit);
    // Resets every plan and verdict cell (a fresh table view).
    void clearCells();

    // The start-issue conversion: a selector of startSelectors() → its draw's issue
    // ("最近20期" → issueAt(19)); any other text is returned unchanged. GBK in and out.
    std::string resolveStartIssue(std::string_view selector) const;

    // Oldest first, as a draw file lists them.
    std::vector<std::pair<std::string, std::string>> oldestFirst() const;

private:
    void append(std::string issue, std::string result);
    DrawRecord &mut(std::size_t index) { return m_records[m_records.size() - 1 - index]; }
    void notify(Change c, std::size_t i) const
    {
        if (m_listener.call)
            m_listener.call(c, i);
    }

    struct OwnListener {
        Listener call;
        OwnListener() = default;
        OwnListener(const OwnListener &) { }
        OwnListener(OwnListener &&) noexcept { }
        OwnListener &operator=(const OwnListener &) { return *this; }
        OwnListener &operator=(OwnListener &&) noexcept { return *this; }
        ~OwnListener() = default;
    };

    std::vector<DrawRecord> m_records; // oldest first, so adding the newest is cheap
    std::unordered_map<std::string, std::size_t> m_position; // issue → position in m_records
    OwnListener m_listener;
};

} // namespace ql::engine::draws
