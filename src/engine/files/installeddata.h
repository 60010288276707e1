#pragma once
// Where a program finds the data installed with it. Installed, the programs lie in
// <prefix>/bin and their data in <prefix>/share/qingluan (whatever the prefix, so an unpacked
// package works where it lies); run from the build tree, they read the data of the source tree.

#include <filesystem>

namespace ql::engine::files {

// The data folder of an installed program at `executable`; empty when that program is not
// installed (no data folder where an installed one would have it).
std::filesystem::path installedDataDir(const std::filesystem::path &executable);

// `name` inside the installed data folder when the program is installed, else `sourceFolder`
// (the source tree's copy the build tree reads); empty when the chosen folder is not there.
std::filesystem::path dataFolder(const std::filesystem::path &executable, const std::filesystem::path &name,
    const std::filesystem::path &sourceFolder);

} // namespace ql::engine::files
