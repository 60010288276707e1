/*
 * Parses INI text into Line records that keep each raw line beside its kind, section, key and
 * value, so text() rebuilds the file from the raw lines alone. readLine classifies one line and is
 * also used by setValue, so added lines are read exactly as loaded ones would be. Lookups scan
 * lines in document order with ASCII case-insensitive names, so the first matching entry wins and
 * later duplicates are ignored.
 */
#include "config/inidocument.h"

#include <algorithm>

namespace ql::engine::config {
namespace {

// Strips space, tab, CR, LF, VT and FF; the result views the argument, which must outlive it.
std::string_view trim(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only A-Z are folded; other bytes, UTF-8 included, must match exactly.
bool sameName(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

IniDocument::Line IniDocument::readLine(std::string raw, const std::string &currentSection)
{
    Line line;
    line.section = currentSection;
    std::string_view t = trim(raw);
    // Comment and blank lines stay Other but still record the current section, which setValue
    // relies on.
    if (t.empty() || t.front() == ';' || t.front() == '#') {
        // comment or blank
    } else if (t.front() == '[') {
        // "[]" stays Other and leaves the section unchanged; "[ ]" is a header with an empty name.
        if (t.back() == ']' && t.size() > 2) {
            line.kind = Kind::Section;
            line.section = std::string(trim(t.substr(1, t.size() - 2)));
        }
    } else if (auto eq = t.find('='); eq != std::string_view::npos && eq > 0 && !trim(t.substr(0, eq)).empty()) {
        line.kind = Kind::Entry;
        line.key = std::string(trim(t.substr(0, eq)));
        line.value = std::string(trim(t.substr(eq + 1)));
    }
    line.raw = std::move(raw);
    return line;
}

IniDocument IniDocument::parse(std::string_view text)
{
    IniDocument doc;
    // Only one leading UTF-8 byte order mark is removed.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
        doc.m_byteOrderMark = true;
    }
    std::string section;
    while (!text.empty()) {
        // A last line without "\n" is still read; since text() ends every line with "\n", a
        // rewrite adds one.
        std::size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        Line line = readLine(std::string(raw), section);
        if (line.kind == Kind::Section)
            section = line.section;
        doc.m_lines.push_back(std::move(line));
    }
    return doc;
}

std::string IniDocument::text() const
{
    std::string out = m_byteOrderMark ? "\xEF\xBB\xBF" : "";
    for (const auto &l : m_lines) {
        out += l.raw;
        out += '\n';
    }
    return out;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    for (const auto &l : m_lines)
        if (l.kind == Kind::Entry && sameName(l.section, section) && sameName(l.key, key))
            return l.value;
    return std::nullopt;
}

void IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    // A line break inside a key or value would split the entry and change the document.
    auto oneLine = [](std::string_view s) {
        std::string out(s);
        std::replace_if(
            out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        return out;
    };
    std::string raw = oneLine(key) + "=" + oneLine(value);
    std::size_t insertAt = m_lines.size();
    bool sectionFound = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        Line &l = m_lines[i];
        if (!sameName(l.section, section))
            continue;
        if (l.kind == Kind::Entry && sameName(l.key, key)) {
            // The new line takes the old line's stored section name, not the asked spelling.
            l = readLine(std::move(raw), l.section);
            return;
        }
        // Right after the section's last entry (or its header), so comments and blank lines
        // that lead into the next section stay with it.
        if (l.kind != Kind::Other) {
            // Headers and entries move the insertion point; Other lines after them do not, and a
            // repeated section sends the entry after its last occurrence.
            sectionFound = true;
            insertAt = i + 1;
        }
    }
    if (!sectionFound) {
        // A blank line separates the new section when the document does not already end in one.
        if (!m_lines.empty() && !trim(m_lines.back().raw).empty())
            m_lines.push_back(readLine(std::string(), m_lines.back().section));
        m_lines.push_back(readLine("[" + std::string(section) + "]", std::string()));
        // readLine trims the name and reads "[]" as Other, so the asked name is set directly to
        // keep later lookups matching it.
        m_lines.back().section = std::string(section);
        insertAt = m_lines.size();
    }
    // insertAt is at least 1 here: either i + 1 or past the header just added.
    const std::string sectionName = m_lines[insertAt - 1].section;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), readLine(std::move(raw), sectionName));
}

std::vector<std::string> IniDocument::sections() const
{
    std::vector<std::string> names;
    for (const auto &l : m_lines)
        if (l.kind == Kind::Section
            && std::none_of(names.begin(), names.end(), [&](const std::string &n) { return sameName(n, l.section); }))
            names.push_back(l.section);
    return names;
}

} // namespace ql::engine::config
