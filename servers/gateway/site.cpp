#include "site.h"

#include "files/installeddata.h"

#include <fstream>
#include <iterator>
#include <system_error>

#ifndef QL_GATEWAY_SOURCE_SITE
#define QL_GATEWAY_SOURCE_SITE ""
#endif

namespace ql::gateway {
namespace fs = std::filesystem;
namespace {

// What a folder's address serves, in this order.
constexpr std::string_view kIndexes[] = {"index.html", "index.php"};

bool within(const fs::path &root, const fs::path &p)
{
    auto r = root.begin();
    auto q = p.begin();
    for (; r != root.end(); ++r, ++q)
        if (q == p.end() || *q != *r)
            return false;
    return true;
}

} // namespace

Site::Site(fs::path root)
{
    std::error_code ec;
    m_root = fs::canonical(root, ec);
    if (ec || !fs::is_directory(m_root, ec))
        m_root.clear();
}

std::optional<SiteFile> Site::file(std::string_view urlPath) const
{
    if (m_root.empty() || urlPath.empty() || urlPath.front() != '/')
        return std::nullopt;
    fs::path relative;
    std::size_t start = 1;
    while (start <= urlPath.size()) {
        const std::size_t slash = std::min(urlPath.find('/', start), urlPath.size());
        const std::string_view segment = urlPath.substr(start, slash - start);
        if (!segment.empty()) {
            // No parent steps, no hidden files, nothing a file system might read as a path.
            if (segment.front() == '.' || segment.find_first_of(std::string_view("\\\0:", 3)) != std::string_view::npos)
                return std::nullopt;
            relative /= fs::path(std::string(segment));
        }
        start = slash + 1;
    }

    std::error_code ec;
    fs::path found = fs::canonical(m_root / relative, ec);
    if (!ec && fs::is_directory(found, ec)) {
        const fs::path folder = found;
        found.clear();
        for (const auto index : kIndexes) {
            if (fs::is_regular_file(folder / index, ec)) {
                found = fs::canonical(folder / index, ec);
                break;
            }
        }
        if (found.empty())
            return std::nullopt;
    }
    // canonical() follows links: whatever a link points at must still lie in the folder.
    if (ec || !within(m_root, found) || !fs::is_regular_file(found, ec))
        return std::nullopt;
    const auto size = fs::file_size(found, ec);
    if (ec || size > kMaxSiteFileBytes)
        return std::nullopt;
    std::ifstream in(found, std::ios::binary);
    if (!in)
        return std::nullopt;
    SiteFile f {contentTypeFor(found), std::string(std::istreambuf_iterator<char>(in), {})};
    if (in.bad())
        return std::nullopt;
    return f;
}

fs::path Site::defaultRoot(const fs::path &executable)
{
    std::error_code ec;
    const fs::path beside = executable.parent_path() / "site";
    if (fs::is_directory(beside, ec))
        return beside;
    return engine::files::dataFolder(executable, "site", QL_GATEWAY_SOURCE_SITE);
}

std::string contentTypeFor(const fs::path &file)
{
    std::string ext = file.extension().string();
    for (auto &c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // The calculator keeps the address the program asks for, but it is a plain page.
    if (ext == ".html" || ext == ".htm" || ext == ".php")
        return "text/html; charset=utf-8";
    if (ext == ".css")
        return "text/css; charset=utf-8";
    if (ext == ".js")
        return "text/javascript; charset=utf-8";
    if (ext == ".txt")
        return "text/plain; charset=utf-8";
    if (ext == ".gif")
        return "image/gif";
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".ico")
        return "image/x-icon";
    if (ext == ".svg")
        return "image/svg+xml";
    return "application/octet-stream";
}

} // namespace ql::gateway
