#pragma once
// The bundled web site: pages and pictures the program's browser boxes and ad slots show,
// served from one folder and from nowhere else.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ql::gateway {

struct SiteFile {
    std::string contentType;
    std::string body;
};

class Site {
public:
    explicit Site(std::filesystem::path root);

    // The file for a decoded URL path, or nullopt (not found, or outside the folder: "..",
    // hidden names, back slashes, links that lead out, anything but a regular file).
    std::optional<SiteFile> file(std::string_view urlPath) const;

    const std::filesystem::path &root() const { return m_root; }

    // The folder a program at `executable` serves by default: site/ beside it, else the one
    // installed with it, else the one in the source tree it was built from.
    static std::filesystem::path defaultRoot(const std::filesystem::path &executable);

private:
    std::filesystem::path m_root; // canonical; empty when the folder does not exist
};

std::string contentTypeFor(const std::filesystem::path &file);

// Files larger than this are not served: the site holds small pages and pictures.
inline constexpr std::uintmax_t kMaxSiteFileBytes = 4 * 1024 * 1024;

} // namespace ql::gateway
