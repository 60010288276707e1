/*
 * Picks a program's data folder: the installed one beside the executable when it exists, else the
 * source tree's copy.
 */
#include "files/installeddata.h"

#include "buildinfo.h"

namespace ql::engine::files {

namespace fs = std::filesystem;

fs::path installedDataDir(const fs::path &executable)
{
    std::error_code ec;
    const fs::path data = executable.parent_path() / fs::path(build::kDataFromPrograms);
    if (!fs::is_directory(data, ec))
        return {};
    // Resolves ".." and links where it can; on failure the folder is returned as composed.
    const fs::path canonical = fs::weakly_canonical(data, ec);
    return ec ? data : canonical;
}

fs::path dataFolder(const fs::path &executable, const fs::path &name, const fs::path &sourceFolder)
{
    const fs::path installed = installedDataDir(executable);
    const fs::path folder = installed.empty() ? sourceFolder : installed / name;
    std::error_code ec;
    return fs::is_directory(folder, ec) ? folder : fs::path();
}

} // namespace ql::engine::files
