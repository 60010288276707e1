#pragma once
// The CLI's small frame: subcommands register themselves; options are "--name value" or
// "--name=value"; input and output are UTF-8 while the engine works in GBK.

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ql::cli {

// Bad arguments or input: the message goes to stderr as one line and the exit code is 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A formula longer than kMaxFormulaLength is bad input: a UsageError naming `where` it came from.
void requireFormulaLength(std::string_view formula, const std::string &where);

class Args {
public:
    // `valueOptions` take a value; `flagOptions` do not. Anything else starting with "--" is
    // refused.
    Args(std::vector<std::string> argv, std::vector<std::string> valueOptions,
        std::vector<std::string> flagOptions = {});

    std::optional<std::string> option(const std::string &name) const;
    std::string required(const std::string &name) const;
    // A whole number option; refuses texts that are not one.
    long long whole(const std::string &name, long long fallback) const;
    long long requiredWhole(const std::string &name) const;
    bool flag(const std::string &name) const;
    const std::vector<std::string> &positionals() const { return m_positionals; }

private:
    std::map<std::string, std::string> m_values;
    std::vector<std::string> m_flags;
    std::vector<std::string> m_positionals;
};

struct Command {
    std::string name;
    std::string help; // full usage text, printed for --help
    std::function<int(const std::vector<std::string> &args)> run;
};

void registerCommand(Command c);
const std::map<std::string, Command> &commands();

struct Registrar {
    explicit Registrar(Command c) { registerCommand(std::move(c)); }
};

// UTF-8 → GBK; bytes that are not UTF-8 ("`what` is not UTF-8") or a text GBK cannot hold are
// bad input (UsageError naming `what`).
std::string toGbk(std::string_view utf8, std::string_view what);
std::string toUtf8(std::string_view gbk);

// Line-oriented subcommands: calls `perLine` for every line of stdin (LF, a trailing CR
// dropped), converted to GBK; prints what it returns (GBK → UTF-8) as one line. A line that
// is not valid in GBK stops with a UsageError naming its number.
void forEachInputLine(const std::function<std::string(const std::string &gbkLine, std::size_t lineNo)> &perLine);

// The longest input line taken; a longer one is bad input naming its number.
inline constexpr std::size_t kMaxInputLineBytes = 16u << 20;

// The same over the raw UTF-8 lines, for subcommands whose texts need not fit GBK. A line that
// is not UTF-8 stops with a UsageError "line N is not UTF-8".
void forEachRawLine(const std::function<std::string(const std::string &utf8Line)> &perLine);

// A text on the line-oriented interface: line breaks are written as \n and \r, a TAB as \t
// and a backslash as \\, so a record or a board post with line breaks stays one line. Other
// backslashes stand for themselves when read back.
std::string escapeLineText(std::string_view text);
std::string unescapeLineText(std::string_view text);

// A value from the command line or the input inside a message: in double quotes, cut when
// long, with control characters and bytes that are not UTF-8 escaped (text::printableText).
std::string quotedValue(std::string_view raw);

// Splits a line at TABs.
std::vector<std::string> splitTabs(std::string_view line);

// Prints `help` and returns true when the arguments ask for it.
bool printHelpIfAsked(const std::vector<std::string> &args, const std::string &help);

} // namespace ql::cli
