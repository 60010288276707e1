/*
 * Parses draw files line by line into issue/result pairs and stops at the first bad line with an
 * error that names the file and the line. readDrawFile reads the whole file under the size cap and
 * hands its bytes to parseDrawFile. The Strict check adds the five-digit and rising-issue rules on
 * top of the shape check that every line must pass.
 */
#include "draws/drawfile.h"

#include "files/platformfile.h"
#include "files/wholefile.h"
#include "text/unicode.h"

namespace ql::engine::draws {
namespace {

// True only for a non-empty run of ASCII digits; the loop alone would accept an empty string.
bool allDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return !s.empty();
}

} // namespace

Result<std::vector<DrawLine>> parseDrawFile(std::string_view content, std::string_view name, DrawFileCheck check)
{
    const std::string shownName = text::printableText(name, name.size());
    std::vector<DrawLine> out;
    // The number of the last accepted line, quoted in order errors; blank lines in between don't
    // move it.
    std::size_t previousLine = 0;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find('\n', pos);
        std::string_view line = content.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // A last line without a newline is still read; pos moves past the newline or to the end.
        pos = end == std::string_view::npos ? content.size() : end + 1;
        ++lineNo;
        // CRLF endings: the \r is dropped before trimming, so it never ends up in the result.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::size_t first = line.find_first_not_of(" \t");
        // Blank or whitespace-only lines are skipped but still counted in lineNo, so messages
        // match the file's lines.
        if (first == std::string_view::npos)
            continue;
        line = line.substr(first);
        std::size_t last = line.find_last_not_of(" \t");
        line = line.substr(0, last + 1);
        std::size_t gap = line.find_first_of(" \t");
        std::string_view issue = line.substr(0, gap);
        std::string_view result;
        if (gap != std::string_view::npos) {
            // After trimming, a gap means a non-blank character follows, so the prefix removal
            // always finds one. Any inner blank in the rest makes a third column and an error,
            // e.g. "12345678901 01 23".
            result = line.substr(gap);
            result.remove_prefix(result.find_first_not_of(" \t"));
        }
        const std::string where = shownName + ":" + std::to_string(lineNo) + ": ";
        if (issue.size() != 11 || !allDigits(issue) || result.empty()
            || result.find_first_of(" \t") != std::string_view::npos) {
            return Error {where + "not a draw line \"ISSUE RESULT\": \"" + text::printableText(line) + "\""};
        }
        if (check == DrawFileCheck::Strict) {
            if (result.size() != 5 || !allDigits(result))
                return Error {where + "the result of issue " + std::string(issue) + " is not five digits 0-9: \""
                    + text::printableText(result) + "\""};
            // Issues are compared as text; both are 11 digits, so text order is number order. An
            // equal issue is reported as a repeat, a smaller one as out of order, and each message
            // names the line that held the previous issue.
            if (!out.empty() && issue <= out.back().first) {
                const std::string before = " of line " + std::to_string(previousLine);
                return Error {where + "issue " + std::string(issue)
                    + (issue == out.back().first
                            ? " repeats the issue" + before
                            : " is not after issue " + out.back().first + before + " (draws go oldest first)")};
            }
        }
        out.emplace_back(std::string(issue), std::string(result));
        previousLine = lineNo;
    }
    // Content with no draw lines gives an empty list, not an error.
    return out;
}

Result<std::vector<DrawLine>> readDrawFile(const std::string &path, DrawFileCheck check)
{
    const files::WholeFile file = files::readWholeFile(files::pathFromUtf8(path), kMaxDrawFileBytes);
    // A failed read reports the printable path and the read's fault text for the same size cap.
    if (!file)
        return Error {text::printableText(path, path.size()) + ": " + files::readFaultText(file, kMaxDrawFileBytes)};
    return parseDrawFile(file.bytes, path, check);
}

} // namespace ql::engine::draws
