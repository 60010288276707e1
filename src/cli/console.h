#pragma once
// The program's edge to the system: its arguments as UTF-8, standard streams that pass bytes
// through as they are, and file names from the command line (console_posix.cpp,
// console_win32.cpp; the build takes one).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ql::cli {

// The command line's arguments after the program's name, as UTF-8.
std::vector<std::string> utf8Arguments(int argc, char **argv);

// Standard input and output carry the bytes as they are (no line-end translation), and a
// console shows UTF-8.
void setUpStandardStreams();

// A file name given as UTF-8.
inline std::filesystem::path pathFromUtf8(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace ql::cli
