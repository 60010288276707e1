#pragma once
// The command line of our servers: "--name value" or "--name=value" options, --help, --version,
// whole numbers in a range and HOST:PORT addresses. Bad input ends the program with exit code 2 and
// one line on stderr.

#include "buildinfo.h"

#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace ql::servers {

class CommandLine {
public:
    CommandLine(std::string program, std::string usage)
        : m_program(std::move(program))
        , m_usage(std::move(usage))
    {
    }

    [[noreturn]] void fail(const std::string &message) const
    {
        std::cerr << m_program << ": " << message << "\n";
        std::exit(2);
    }

    // Every option in order as a name and its value; --help (or -h) prints the usage and
    // --version the program's version, and both end the program.
    void forEach(const std::vector<std::string> &args,
        const std::function<void(const std::string &name, const std::string &value)> &take) const
    {
        for (std::size_t i = 0; i < args.size(); ++i) {
            std::string name = args[i], value;
            if (name == "--help" || name == "-h") {
                std::cout << m_usage;
                std::exit(0);
            }
            if (name == "--version") {
                std::cout << m_program << ' ' << build::kVersion << '\n';
                std::exit(0);
            }
            if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                fail("option " + name + " needs a value (see --help)");
            }
            take(name, value);
        }
    }

    [[noreturn]] void unknown(const std::string &name) const { fail("unknown option " + name + " (see --help)"); }

    long long whole(const std::string &name, const std::string &value, long long lowest, long long highest) const
    {
        const bool digits
            = !value.empty() && value.size() <= 12 && value.find_first_not_of("0123456789") == std::string::npos;
        const long long v = digits ? std::stoll(value) : -1;
        if (!digits || v < lowest || v > highest)
            fail(name + " wants a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest)
                + ", not \"" + value + "\"");
        return v;
    }

    // HOST:PORT, the host also as "[::1]"; port 0 to 65535.
    std::pair<std::string, int> listenAddress(const std::string &value) const
    {
        const auto colon = value.rfind(':');
        if (colon == std::string::npos || colon == 0)
            fail("--listen wants HOST:PORT, not \"" + value + "\"");
        std::string host = value.substr(0, colon);
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        return {host, static_cast<int>(whole("--listen's port", value.substr(colon + 1), 0, 65535))};
    }

private:
    std::string m_program;
    std::string m_usage;
};

} // namespace ql::servers
