#pragma once
// Whole-file writes that a crash or power loss cannot leave half done: the bytes go to a
// temporary file in the target's directory, are flushed to the disk, and only then take the
// target's name.

#include "result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace ql::engine::files {

// Replaces (or creates) `path` with `bytes`. An existing file keeps its permission bits.
// On failure the old file is untouched.
Result<void> replaceFileAtomically(const std::filesystem::path &path, std::string_view bytes);

enum class CreateOutcome { Created, AlreadyExists };

// Creates `path` with `bytes` only when nothing exists under that name; never overwrites,
// even when another process creates the file meanwhile. The file appears complete or not at all.
Result<CreateOutcome> createFileExclusively(const std::filesystem::path &path, std::string_view bytes);

} // namespace ql::engine::files
