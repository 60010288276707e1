#include "draws/drawfile.h"

#include <fstream>
#include <sstream>

namespace ql::engine::draws {
namespace {

bool allDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return !s.empty();
}

} // namespace

Result<std::vector<DrawLine>> parseDrawFile(std::string_view content, std::string_view name)
{
    std::vector<DrawLine> out;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find('\n', pos);
        std::string_view line = content.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? content.size() : end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            continue;
        line = line.substr(first);
        std::size_t last = line.find_last_not_of(" \t");
        line = line.substr(0, last + 1);
        std::size_t gap = line.find_first_of(" \t");
        std::string_view issue = line.substr(0, gap);
        std::string_view result;
        if (gap != std::string_view::npos) {
            result = line.substr(gap);
            result.remove_prefix(result.find_first_not_of(" \t"));
        }
        if (issue.size() != 11 || !allDigits(issue) || result.empty()
            || result.find_first_of(" \t") != std::string_view::npos) {
            return Error {std::string(name) + ":" + std::to_string(lineNo)
                + ": not a draw line \"ISSUE RESULT\": " + std::string(line.substr(0, 60))};
        }
        out.emplace_back(std::string(issue), std::string(result));
    }
    return out;
}

Result<std::vector<DrawLine>> readDrawFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Error {path + ": cannot read the file"};
    std::ostringstream ss;
    ss << in.rdbuf();
    return parseDrawFile(ss.str(), path);
}

} // namespace ql::engine::draws
