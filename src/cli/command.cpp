/*
 * Holds the CLI frame. Args sorts argv into value options, flags and positionals. A registry
 * filled by each file's namespace-scope Registrar maps command names to Commands. The line helpers
 * read stdin byte by byte, check that each line is UTF-8, convert it to GBK for the engine, and
 * write each answer back as UTF-8 followed by one LF. escapeLineText and unescapeLineText keep a
 * field on one line, and quotedValue puts bad input into the messages of UsageError.
 */
#include "command.h"

#include "formula/formulaevaluator.h"
#include "text/gbk.h"
#include "text/number.h"
#include "text/unicode.h"

#include <algorithm>
#include <charconv>
#include <iostream>

namespace ql::cli {

// A bare "--" and anything not starting with "--" (including "-x") are positionals. A value option
// without '=' takes the next argument even if it starts with "--", so "--limit --want" gives limit
// "--want". A repeated value option keeps its last value.
Args::Args(std::vector<std::string> argv, std::vector<std::string> valueOptions, std::vector<std::string> flagOptions)
{
    auto has = [](const std::vector<std::string> &v, const std::string &s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string &a = argv[i];
        if (a == "--help" || a == "-h")
            continue; // printHelpIfAsked has answered it before a command reads its options
        if (a.rfind("--", 0) != 0 || a == "--") {
            m_positionals.push_back(a);
            continue;
        }
        std::string name = a.substr(2);
        std::optional<std::string> inlineValue;
        if (auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // A flag written as "--honest=1" is not taken as a flag; it falls to the value check and
        // is refused unless it is also a value option.
        if (has(flagOptions, name) && !inlineValue) {
            m_flags.push_back(name);
        } else if (has(valueOptions, name)) {
            if (inlineValue) {
                m_values[name] = *inlineValue;
            } else {
                if (i + 1 >= argv.size())
                    throw UsageError("option " + quotedValue("--" + name) + " needs a value");
                m_values[name] = argv[++i];
            }
        } else {
            throw UsageError("unknown option " + quotedValue("--" + name));
        }
    }
}

std::optional<std::string> Args::option(const std::string &name) const
{
    auto it = m_values.find(name);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

std::string Args::required(const std::string &name) const
{
    auto v = option(name);
    if (!v)
        throw UsageError("missing option --" + name);
    return *v;
}

// from_chars must consume the whole text, so "+5", " 5", "5x" and values beyond the range of long
// long are all refused.
static long long parseWhole(const std::string &name, const std::string &text)
{
    long long v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size())
        throw UsageError("option --" + name + " needs a whole number, not " + quotedValue(text));
    return v;
}

// The fallback is used only when the option is absent; a present but malformed value throws.
long long Args::whole(const std::string &name, long long fallback) const
{
    auto v = option(name);
    return v ? parseWhole(name, *v) : fallback;
}

long long Args::requiredWhole(const std::string &name) const
{
    return parseWhole(name, required(name));
}

bool Args::flag(const std::string &name) const
{
    return std::find(m_flags.begin(), m_flags.end(), name) != m_flags.end();
}

// A function-local static is built on first use, so Registrars constructed during static
// initialization in other files always find it ready.
static std::map<std::string, Command> &registry()
{
    static std::map<std::string, Command> r;
    return r;
}

// Registering a name again replaces the earlier command.
void registerCommand(Command c)
{
    std::string name = c.name;
    registry()[name] = std::move(c);
}

const std::map<std::string, Command> &commands()
{
    return registry();
}

namespace {

// validUtf8SequenceAt returns the length of the sequence at i, or 0 for bytes that are not UTF-8;
// an empty text counts as valid.
bool validUtf8(std::string_view text)
{
    char32_t c = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = engine::text::validUtf8SequenceAt(text, i, c);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// Bytes that are no UTF-8 are refused as such: a converter would take them as U+FFFD or call
// the whole text unrepresentable, both of which name the wrong problem.
void requireUtf8(std::string_view text, std::string_view what)
{
    if (!validUtf8(text))
        throw UsageError(std::string(what) + " is not UTF-8");
}

} // namespace

std::string toGbk(std::string_view utf8, std::string_view what)
{
    requireUtf8(utf8, what);
    auto r = engine::text::utf8ToGbk(utf8);
    if (!r)
        throw UsageError(std::string(what) + ": text cannot be represented in GBK");
    return *r;
}

std::string toUtf8(std::string_view gbk)
{
    return engine::text::gbkToUtf8(gbk);
}

namespace {

// One line of stdin without its LF; false at the end of the input. A line without end (stdin
// from /dev/zero) stops at the cap instead of taking all memory.
bool readInputLine(std::string &line, std::size_t lineNo)
{
    line.clear();
    std::streambuf *in = std::cin.rdbuf();
    for (int c; (c = in->sbumpc()) != std::char_traits<char>::eof();) {
        if (c == '\n')
            return true;
        if (line.size() >= kMaxInputLineBytes)
            throw UsageError("line " + std::to_string(lineNo) + " of the input is longer than "
                + std::to_string(kMaxInputLineBytes >> 20) + " MB");
        line += static_cast<char>(c);
    }
    return !line.empty();
}

} // namespace

// The trailing CR is removed before the UTF-8 check; every answer gets one LF, and stdout is
// flushed once at the end.
void forEachRawLine(const std::function<std::string(const std::string &)> &perLine)
{
    std::string line;
    std::string out;
    for (std::size_t lineNo = 1; readInputLine(line, lineNo); ++lineNo) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        requireUtf8(line, "line " + std::to_string(lineNo));
        out = perLine(line);
        out += '\n';
        std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    }
    std::cout.flush();
}

void requireFormulaLength(std::string_view formula, const std::string &where)
{
    if (formula.size() > engine::formula::kMaxFormulaLength)
        throw UsageError(
            where + ": formula longer than " + std::to_string(engine::formula::kMaxFormulaLength) + " bytes");
}

// Keeps its own counter, which stays in step with forEachRawLine's because each call handles one
// line; the GBK conversion error names that number.
void forEachInputLine(const std::function<std::string(const std::string &, std::size_t)> &perLine)
{
    std::size_t lineNo = 0;
    forEachRawLine([&](const std::string &line) {
        ++lineNo;
        return toUtf8(perLine(toGbk(line, "line " + std::to_string(lineNo)), lineNo));
    });
}

// Every backslash is doubled, so unescapeLineText gives back the original text, e.g. "a<TAB>b\"
// becomes "a\tb\\".
std::string escapeLineText(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Only \\, \t, \n and \r are decoded; "\x" and a lone trailing backslash are kept as they are.
std::string unescapeLineText(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[i + 1];
            const char c = n == '\\' ? '\\' : n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : '\0';
            if (c != '\0') {
                out += c;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string quotedValue(std::string_view raw)
{
    return "\"" + engine::text::printableText(raw) + "\"";
}

// Always returns at least one field: an empty line gives one empty field, and "a<TAB>" gives "a"
// and "".
std::vector<std::string> splitTabs(std::string_view line)
{
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (true) {
        std::size_t t = line.find('\t', pos);
        parts.emplace_back(line.substr(pos, t == std::string_view::npos ? std::string_view::npos : t - pos));
        if (t == std::string_view::npos)
            break;
        pos = t + 1;
    }
    return parts;
}

// Any "--help" or "-h" anywhere in the arguments answers; a help text without a final LF gets one.
bool printHelpIfAsked(const std::vector<std::string> &args, const std::string &help)
{
    for (const auto &a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << help;
            if (!help.empty() && help.back() != '\n')
                std::cout << '\n';
            return true;
        }
    }
    return false;
}

} // namespace ql::cli
