#pragma once
// Whole-file writes that a crash or power loss cannot leave half done: the bytes go to a
// temporary file in the target's directory, are flushed to the disk, and only then take the
// target's name.

#include "files/platformfile.h"
#include "result.h"

#include <cstddef>
#include <filesystem>
#include <optional>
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

// The temporary files are named "<target name>.tmp.<writer's process id>.<n>.<random>". The id of
// the process that wrote `name` (UTF-8) when it is such a file of `target`, else nullopt.
std::optional<ProcessId> temporaryFileWriter(std::string_view name, const std::filesystem::path &target);

// A writer killed between creating its temporary file and renaming it leaves that file behind,
// and nothing else would ever remove it. Removes the regular files of `target`'s pattern whose
// writer is gone: no such process, or a process running none of our programs (the id was reused).
// A live writer's file stays, as does one whose writer cannot be told (a process of another
// user). Best effort; returns how many files were removed.
std::size_t removeStaleTemporaryFiles(const std::filesystem::path &target);

} // namespace ql::engine::files
