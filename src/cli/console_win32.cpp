#include "console.h"

#include "text/unicode.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

namespace ql::cli {
namespace {

// The console's code pages as they were before this program set UTF-8; put back at exit, as
// the console outlives the program.
UINT savedInputCodePage = 0;
UINT savedOutputCodePage = 0;

void restoreCodePages()
{
    ::SetConsoleCP(savedInputCodePage);
    ::SetConsoleOutputCP(savedOutputCodePage);
}

} // namespace

// The arguments main() gets are in the system's ANSI code page, which cannot hold every
// character; the UTF-16 command line can.
std::vector<std::string> utf8Arguments(int argc, char **argv)
{
    int count = 0;
    wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(engine::text::utf16ToUtf8(reinterpret_cast<const char16_t *>(wide[i])));
    ::LocalFree(wide);
    return args;
}

void setUpStandardStreams()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    DWORD mode = 0;
    if (::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)
        || ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode)) {
        savedInputCodePage = ::GetConsoleCP();
        savedOutputCodePage = ::GetConsoleOutputCP();
        ::SetConsoleCP(CP_UTF8);
        ::SetConsoleOutputCP(CP_UTF8);
        std::atexit(restoreCodePages);
    }
}

} // namespace ql::cli
