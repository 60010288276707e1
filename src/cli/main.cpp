// qingluan-cli: the engine without windows. See the README for the subcommands.

#include "command.h"
#include "console.h"

#include "buildinfo.h"

#include "text/unicode.h"

#include <iostream>
#include <new>
#include <string_view>

namespace {

// Whatever a message took over from files or arguments, it reaches the terminal as one line of
// valid UTF-8.
void reportFailure(const std::string &name, std::string_view message)
{
    std::cout.flush();
    std::cerr << "qingluan-cli " << name << ": " << ql::engine::text::printableText(message, message.size()) << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    ql::cli::setUpStandardStreams();
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args = ql::cli::utf8Arguments(argc, argv);
    const auto &cmds = ql::cli::commands();
    auto usage = [&](std::ostream &os) {
        os << "usage: qingluan-cli SUBCOMMAND [options]   (SUBCOMMAND --help for details)\n"
              "       qingluan-cli --version\nsubcommands:";
        for (const auto &[name, c] : cmds)
            os << ' ' << name;
        os << "\nDraw files (--draws FILE): one draw per line, ISSUE RESULT (11 and 5 digits), oldest first,\n"
              "each issue once; blank lines are ignored, anything else exits 2 naming the file and line.\n";
    };
    if (args.empty()) {
        usage(std::cerr);
        return 2;
    }
    const std::string name = args.front();
    args.erase(args.begin());
    if (name == "--help" || name == "-h" || name == "help") {
        usage(std::cout);
        return 0;
    }
    if (name == "--version") {
        std::cout << "qingluan-cli " << ql::build::kVersion << '\n';
        return 0;
    }
    auto it = cmds.find(name);
    if (it == cmds.end()) {
        std::cerr << "qingluan-cli: unknown subcommand " << ql::cli::quotedValue(name) << '\n';
        return 2;
    }
    try {
        if (ql::cli::printHelpIfAsked(args, it->second.help))
            return 0;
        return it->second.run(args);
    } catch (const std::bad_alloc &) {
        // Inputs are capped where they come in; what is left is a computation beyond this machine.
        reportFailure(name, "not enough memory for what the arguments and input ask");
        return 2;
    } catch (const std::exception &e) {
        reportFailure(name, e.what());
        return 2;
    }
}
