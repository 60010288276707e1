#pragma once
// The program's edge to the system: its arguments as UTF-8, standard streams that pass bytes
// through as they are (console_posix.cpp, console_win32.cpp; the build takes one). File names
// from the command line go to the system through engine::files::pathFromUtf8.

#include <string>
#include <vector>

namespace ql::cli {

// The command line's arguments after the program's name, as UTF-8.
std::vector<std::string> utf8Arguments(int argc, char **argv);

// Standard input and output carry the bytes as they are (no line-end translation), and a
// console shows UTF-8.
void setUpStandardStreams();

} // namespace ql::cli
