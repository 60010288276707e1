#pragma once
// A small INI text kept line by line: "[section]" headers, "key = value" entries, comments
// starting with ";" or "#". Rewriting it keeps every line it does not change, so comments,
// sections and keys of later versions, and even lines it cannot read, survive a save.
// Section and key names match without regard to ASCII letter case; the first entry of a key
// in a section counts. Texts are UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::config {

class IniDocument {
public:
    static IniDocument parse(std::string_view text);

    // The document as text, one line per entry, each ending in "\n", after the byte order
    // mark when the text read had one.
    std::string text() const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Changes the first entry of the key in place, or adds it at the end of its section,
    // adding the section at the end of the document when it is missing.
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    // Section names in document order, each once.
    std::vector<std::string> sections() const;

private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        std::string raw;
        Kind kind = Kind::Other;
        std::string section; // the section a line belongs to (its own name for a header)
        std::string key;
        std::string value;
    };
    static Line readLine(std::string raw, const std::string &currentSection);

    std::vector<Line> m_lines;
    // Kept so that a second mark, which reads as part of the first line, cannot become the
    // front of the text and be dropped on the next read.
    bool m_byteOrderMark = false;
};

} // namespace ql::engine::config
