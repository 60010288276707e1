#include "formula/formulaevaluator.h"

#include "text/gbk.h"
#include "text/number.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ql::engine::formula {

using text::format13;
using text::kTolerance;
using text::textToNumber;

const std::string &expressionErrorText()
{
    static const std::string t = text::gbk("#967,表达式错误");
    return t;
}

const std::string &paramIndexErrorText()
{
    static const std::string t = text::gbk("#326,参数号越界");
    return t;
}

namespace {

// GBK byte pairs the normalisation looks for.
constexpr char kIdeographicSpace[] = "\xA1\xA1";
constexpr char kLeftQuote[] = "\xA1\xB0";
constexpr char kRightQuote[] = "\xA1\xB1";
constexpr char kIdeographicFullStop[] = "\xA1\xA3";

bool isOperatorChar(char c)
{
    return c != '\0' && std::strchr("{[(\",)]}-*/\\%+$>.<=!?|&", c) != nullptr;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char mapBracket(char c)
{
    if (c == '[' || c == '{')
        return '(';
    if (c == ']' || c == '}')
        return ')';
    return c;
}

// Length of the GBK character at `i`: a lead byte with a byte after it makes a pair.
std::size_t charLength(std::string_view s, std::size_t i)
{
    return (text::gbkLeadLength(static_cast<unsigned char>(s[i])) == 2 && i + 1 < s.size()) ? 2 : 1;
}

// Rewrites `s` character by character; `map` returns the replacement of one character.
template <typename Map> std::string mapChars(std::string_view s, Map map)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = charLength(s, i);
        out += map(s.substr(i, n));
        i += n;
    }
    return out;
}

std::string_view removeLeadingSpaces(std::string_view s)
{
    while (true) {
        if (!s.empty() && s[0] == ' ')
            s.remove_prefix(1);
        else if (s.substr(0, 2) == kIdeographicSpace)
            s.remove_prefix(2);
        else
            return s;
    }
}

std::string cleanOutsideQuotes(std::string_view piece)
{
    std::string noSpaces = mapChars(
        piece, [](std::string_view c) { return (c == " " || c == kIdeographicSpace) ? std::string_view() : c; });
    std::string halfWidth = text::toHalfWidth(noSpaces);
    std::string stops = mapChars(halfWidth, [](std::string_view c) { return c == kIdeographicFullStop ? "." : c; });
    std::string out;
    for (char c : stops) {
        if (c != '\t')
            out += c;
    }
    return out;
}

std::string toLowerAscii(std::string_view s)
{
    std::string out(s);
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool isOperator(const FormulaToken &t, std::string_view text)
{
    return t.kind == TokenKind::Operator && t.text == text;
}

// The two-operand operators of each binary pass, in the order the passes run.
constexpr int kBinaryPasses = 5;
constexpr std::string_view kBinaryOperators[kBinaryPasses][7]
    = {{"*", "/", "\\", "%"}, {"+"}, {"$"}, {"==", "!=", "<", ">", "<=", ">=", "?="}, {"&&", "||"}};

bool isBinaryOperator(const FormulaToken &t, int pass)
{
    if (t.kind != TokenKind::Operator)
        return false;
    for (std::string_view candidate : kBinaryOperators[pass]) {
        if (!candidate.empty() && t.text == candidate)
            return true;
    }
    return false;
}

bool isBinaryOperator(const FormulaToken &t)
{
    for (int pass = 0; pass < kBinaryPasses; ++pass) {
        if (isBinaryOperator(t, pass))
            return true;
    }
    return false;
}

// What the reduction asks of a token, read once: comparing operator texts every time a cycle
// looks at a token was most of its time where groups leave long runs of tokens behind.
enum class Role : std::uint8_t { None, Open, Close, Minus, Not, Binary, OtherOperator };

Role roleOf(const FormulaToken &t)
{
    if (t.kind == TokenKind::FunctionName)
        return Role::Open;
    if (t.kind != TokenKind::Operator)
        return Role::None;
    if (t.text.size() == 1) {
        switch (t.text[0]) {
        case '(':
            return Role::Open;
        case ')':
            return Role::Close;
        case '-':
            return Role::Minus;
        case '!':
            return Role::Not;
        default:
            break;
        }
    }
    return isBinaryOperator(t) ? Role::Binary : Role::OtherOperator;
}

} // namespace

FormulaEvaluator::FormulaEvaluator()
{
    init();
}

void FormulaEvaluator::init()
{
    m_plusToken = {TokenKind::Operator, "+"};
    m_resultToken.kind = TokenKind::Value;
}

void FormulaEvaluator::destroy()
{
    m_plusToken = {};
    m_errorText.clear();
    m_params.clear();
    m_params.shrink_to_fit();
    m_resultToken = {};
}

std::unique_ptr<FormulaEvaluator> FormulaEvaluator::clone() const
{
    return std::make_unique<FormulaEvaluator>(*this);
}

std::string FormulaEvaluator::getParam(int index)
{
    if (index < 1 || index > paramCount()) {
        m_errorText = paramIndexErrorText();
        return {};
    }
    return m_params[static_cast<std::size_t>(index - 1)].text;
}

int FormulaEvaluator::paramCount() const
{
    return static_cast<int>(m_params.size());
}

void FormulaEvaluator::setResult(std::string_view text)
{
    m_resultToken.text = std::string(text);
}

void FormulaEvaluator::callUserFunction(std::string_view) { }

std::string FormulaEvaluator::evaluate(std::string_view text)
{
    TokenList tokens;
    tokenize(text, tokens);
    return reduce(tokens);
}

std::string FormulaEvaluator::formatExpression(std::string_view text)
{
    return normalize(text, true);
}

std::string FormulaEvaluator::errorText(std::string_view text, bool set)
{
    if (set)
        m_errorText = std::string(text);
    return m_errorText;
}

std::string FormulaEvaluator::dumpTokens(const TokenList &tokens) const
{
    std::string out;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        out += "[" + std::to_string(k + 1) + "]";
        out += static_cast<char>('0' + static_cast<int>(tokens[k].kind));
        out += "= " + tokens[k].text + "   ";
    }
    return out;
}

std::string FormulaEvaluator::normalize(std::string_view text, bool format) const
{
    std::string_view trimmed = removeLeadingSpaces(text);
    std::string quotes = mapChars(
        trimmed, [](std::string_view c) { return (c == kLeftQuote || c == kRightQuote) ? std::string_view("\"") : c; });
    std::string joined;
    std::size_t start = 0;
    bool inside = false;
    while (true) {
        std::size_t q = quotes.find('"', start);
        std::string_view piece
            = std::string_view(quotes).substr(start, q == std::string::npos ? std::string::npos : q - start);
        if (inside)
            joined += "\"" + std::string(piece) + "\"";
        else
            joined += cleanOutsideQuotes(piece);
        if (q == std::string::npos)
            break;
        start = q + 1;
        inside = !inside;
    }
    return format ? formatTokens(joined) : joined;
}

std::string FormulaEvaluator::formatTokens(std::string_view text) const
{
    if (text.empty())
        return {};
    TokenList tokens;
    tokenize(text, tokens);
    std::string out;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const FormulaToken &t = tokens[k];
        switch (t.kind) {
        case TokenKind::FunctionName:
            out += t.text + " (";
            break;
        case TokenKind::Operator:
            if (t.text.size() == 1 && std::strchr("{[(.)]}", t.text[0]) != nullptr)
                out += t.text;
            else if (t.text == ",")
                out += ", ";
            else if (t.text == "-" && (k == 0 || tokens[k - 1].kind == TokenKind::Operator))
                out += t.text;
            else
                out += " " + t.text + " ";
            break;
        case TokenKind::Value:
            out += needsQuotes(t.text) ? "\"" + t.text + "\"" : t.text;
            break;
        case TokenKind::Name:
            out += t.text;
            break;
        }
    }
    return out;
}

bool FormulaEvaluator::needsQuotes(std::string_view text) const
{
    if (text.empty() || text.front() == '.' || text.back() == '.')
        return true;
    for (char c : text) {
        if (c != '.' && !isDigit(c))
            return true;
    }
    return false;
}

void FormulaEvaluator::tokenize(std::string_view text, TokenList &tokens) const
{
    tokens.clear();
    const std::string s = normalize(text, false);
    const std::size_t n = s.size();
    // A token takes at least one byte, bar the empty values between commas: growing the list
    // token by token copied long formulas' lists over and over.
    tokens.reserve(n + 1);
    std::size_t i = 0;
    while (i < n) {
        const char c = s[i];
        if (c == '"') {
            std::size_t close = s.find('"', i + 1);
            std::size_t end = close == std::string::npos ? n : close;
            tokens.push_back({TokenKind::Value, s.substr(i + 1, end - i - 1)});
            i = close == std::string::npos ? n : close + 1;
        } else if (isDigit(c)) {
            std::size_t j = i + 1;
            while (j < n && !(isOperatorChar(s[j]) && s[j] != '.'))
                ++j;
            tokens.push_back({TokenKind::Value, s.substr(i, j - i)});
            i = j;
        } else if (isOperatorChar(c)) {
            char previous = mapBracket(c);
            tokens.push_back({TokenKind::Operator, std::string(1, previous)});
            ++i;
            while (i < n && isOperatorChar(s[i]) && s[i] != '"') {
                const char current = mapBracket(s[i]);
                ++i;
                if (current == '=' && std::strchr("><=!?", previous) != nullptr) {
                    tokens.back().text = std::string(1, previous) + "=";
                } else if (current == '|' && previous == '|') {
                    tokens.back().text = "||";
                } else if (current == '&' && previous == '&') {
                    tokens.back().text = "&&";
                } else if ((current == ',' && (previous == ',' || previous == '('))
                    || (current == ')' && previous == ',')) {
                    tokens.push_back({TokenKind::Value, std::string()});
                    tokens.push_back({TokenKind::Operator, std::string(1, current)});
                } else {
                    tokens.push_back({TokenKind::Operator, std::string(1, current)});
                }
                previous = current;
            }
        } else {
            std::size_t j = i + 1;
            while (j < n && !isOperatorChar(s[j]))
                ++j;
            const bool call = j < n && (s[j] == '(' || s[j] == '[' || s[j] == '{');
            tokens.push_back({call ? TokenKind::FunctionName : TokenKind::Name, s.substr(i, j - i)});
            i = j;
        }
    }
    if (tokens.empty())
        tokens.push_back({TokenKind::Value, std::string()});
    // A function name stands for its opening bracket, which always follows it directly. The
    // list is compacted in one sweep: erasing each bracket would shift the rest every time.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const bool function = tokens[k].kind == TokenKind::FunctionName;
        if (kept != k)
            tokens[kept] = std::move(tokens[k]);
        ++kept;
        if (function && k + 1 < tokens.size())
            ++k;
    }
    tokens.resize(kept);
}

std::string FormulaEvaluator::reduce(TokenList &tokens)
{
    // Each cycle reduces the innermost group: the last opener before the first closer (or the
    // list's first token when no opener comes before it) up to that closer (or the list's last
    // token when there is none). Finding it by rescanning from the front, and erasing from the
    // vector, made deep nesting quadratic. Here the tokens stay where they are and are chained
    // in a list, so removing one is constant time; the openers already passed wait on a stack,
    // and as a cycle changes nothing before its group, the next cycle's scan resumes at the
    // group's start. Only what a group leaves behind is scanned again.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    const std::size_t n = tokens.size();
    std::vector<std::size_t> next(n);
    std::vector<std::size_t> prev(n);
    for (std::size_t i = 0; i < n; ++i) {
        next[i] = i + 1 < n ? i + 1 : kNone;
        prev[i] = i > 0 ? i - 1 : kNone;
    }
    std::size_t head = n > 0 ? 0 : kNone;
    std::size_t tail = n > 0 ? n - 1 : kNone;
    std::size_t size = n;
    auto unlink = [&](std::size_t i) {
        (prev[i] != kNone ? next[prev[i]] : head) = next[i];
        (next[i] != kNone ? prev[next[i]] : tail) = prev[i];
        --size;
    };
    std::vector<Role> role(n);
    for (std::size_t i = 0; i < n; ++i)
        role[i] = roleOf(tokens[i]);
    // A list that is a run of minus signs before its last value, with at most one value before
    // the run: each cycle's unary minus pass negates the last value once and takes away the sign
    // before it, and nothing else changes until one sign is left after a value, so every cycle
    // would sweep the whole run again for one sign. Those cycles are done here at once, each
    // negation as its cycle does it. False, changing nothing, for any other list.
    auto negateRun = [&](std::size_t value) {
        if (tokens[value].kind != TokenKind::Value)
            return false;
        std::size_t before = prev[value];
        std::size_t run = 0;
        for (; before != kNone && role[before] == Role::Minus; before = prev[before])
            ++run;
        const bool alone = before == kNone;
        if (!alone && !(before == head && tokens[before].kind == TokenKind::Value))
            return false;
        // After a value the last sign makes a sum, which is the cycles' business.
        const std::size_t keep = alone ? 0 : 1;
        if (run <= keep + 1)
            return false;
        for (; run > keep; --run) {
            clearParams();
            addParam(tokens[value]);
            callFunction("!-");
            tokens[value] = m_resultToken;
            role[value] = roleOf(tokens[value]);
            unlink(prev[value]);
        }
        return true;
    };
    // The caller sees the list as the reduction left it.
    auto compact = [&]() {
        std::size_t kept = 0;
        for (std::size_t i = head; i != kNone; i = next[i], ++kept) {
            if (i != kept)
                tokens[kept] = std::move(tokens[i]);
        }
        tokens.resize(kept);
    };

    std::vector<std::size_t> openers; // scanned openers before `scan`, innermost last
    // Tokens the last cycle found no pass would act on and left in place, first to last; kNone
    // when there are none.
    std::size_t inertFirst = kNone;
    std::size_t inertLast = kNone;
    std::size_t scan = head;
    TokenList group;
    std::vector<std::size_t> groupNodes;
    group.reserve(n);
    groupNodes.reserve(n);

    m_errorText.clear();
    std::size_t remembered = 0;
    while (true) {
        if (!m_errorText.empty() || size == remembered) {
            if (m_errorText.empty())
                m_errorText = expressionErrorText();
            compact();
            return {};
        }
        remembered = size;
        if (size == 0)
            continue; // nothing to reduce: the next cycle reports the unchanged count

        std::size_t j = kNone;
        for (; scan != kNone; scan = next[scan]) {
            if (role[scan] == Role::Open) {
                openers.push_back(scan);
            } else if (role[scan] == Role::Close) {
                j = scan;
                break;
            }
        }
        if (j == kNone)
            j = tail;
        const bool fromOpener = !openers.empty();
        const std::size_t a = fromOpener ? openers.back() : head;
        const std::size_t before = prev[a]; // nothing up to here changes in this cycle
        const std::size_t after = next[j]; // nor from here on

        // What the last cycle found inert, if this group holds it: skipped below.
        const std::size_t skipFrom = inertFirst, skipTo = inertLast;
        inertFirst = inertLast = kNone;
        for (std::size_t p = a;; p = next[p]) {
            if (p == skipFrom)
                p = skipTo; // no names in there: the last cycle made them values
            if (tokens[p].kind == TokenKind::Name) {
                clearParams();
                const std::string name = tokens[p].text;
                callFunction(name);
                tokens[p] = {TokenKind::Value, m_resultToken.text};
            }
            if (p == j)
                break;
        }

        if (j == head) {
            compact();
            return tokens.front().text;
        }
        if (negateRun(j)) {
            scan = head;
            continue;
        }
        if (prev[j] != kNone && prev[prev[j]] == head && isOperator(tokens[next[head]], "=")) {
            clearParams();
            addParam(tokens[head]);
            addParam(tokens[j]);
            callFunction("=");
            compact();
            return m_resultToken.text;
        }

        // A group that no pass would change (often little more than what inner groups left
        // behind) stays where it is; otherwise the passes work on it taken out of the list, so
        // that each pass is one sweep rather than an erase per operator. No pass lengthens the
        // group: its tokens go back into the group's first places and the places left over are
        // unlinked. A pass only applies an operator with a token after it (a two-operand one
        // also with a token before it in the group), and passes that find nothing change
        // nothing for the passes after them.
        bool passesAct = false;
        for (std::size_t p = a; p != j && !passesAct; p = next[p]) {
            if (p == skipFrom)
                p = skipTo;
            const Role r = role[p];
            if (r == Role::Minus)
                passesAct = tokens[next[p]].kind == TokenKind::Value;
            else
                passesAct = r == Role::Not || (p != a && r == Role::Binary);
        }
        if (passesAct) {
            group.clear();
            groupNodes.clear();
            for (std::size_t p = a;; p = next[p]) {
                group.push_back(std::move(tokens[p]));
                groupNodes.push_back(p);
                if (p == j)
                    break;
            }
            unaryMinusPass(group);
            logicalNotPass(group);
            for (int pass = 0; pass < kBinaryPassCount; ++pass)
                binaryPass(group, pass);
            for (std::size_t k = 0; k < group.size(); ++k) {
                tokens[groupNodes[k]] = std::move(group[k]);
                role[groupNodes[k]] = roleOf(tokens[groupNodes[k]]);
            }
            for (std::size_t k = group.size(); k < groupNodes.size(); ++k)
                unlink(groupNodes[k]);
            j = groupNodes[group.size() - 1];
        }

        // Close the group. Without a closer, the group of an opener ends at the list's last
        // token, which goes with it. Either way no opener or closer of the group is left (a
        // closer the passes did not take is its last token), so the next cycle's scan, which
        // would find nothing in what the group leaves behind, may resume after the group. A
        // bracket the passes took as an operand leaves the group's closer behind: the scan
        // then goes over the group again.
        bool leftNoBrackets = true;
        if (isOperator(tokens[a], "(")) {
            // A group that no pass changed and that its brackets closed leaves its tokens to the
            // group around it, which the next cycle reduces. Groups nested deep, each leaving
            // tokens behind, made every cycle check all that the inner ones left again; the
            // tokens checked here need no second look but for the last, whose neighbour after it
            // changes.
            if (!passesAct && role[j] == Role::Close && a != j && next[a] != j && next[next[a]] != j) {
                inertFirst = next[a];
                inertLast = prev[prev[j]];
            }
            unlink(j);
            if (a != j)
                unlink(a);
        } else if (tokens[a].kind == TokenKind::FunctionName) {
            clearParams();
            if (a != j) {
                for (std::size_t p = next[a];; p = next[p]) {
                    if (tokens[p].kind != TokenKind::Operator)
                        addParam(tokens[p]);
                    unlink(p);
                    if (p == j)
                        break;
                }
            }
            const std::string name = tokens[a].text;
            callFunction(name);
            tokens[a] = m_resultToken;
            role[a] = Role::None;
        } else {
            leftNoBrackets = false;
        }

        if (fromOpener)
            openers.pop_back();
        if (fromOpener && leftNoBrackets)
            scan = after;
        else
            scan = before != kNone ? next[before] : head;
    }
}

// Unary minus over the group (l from its first token while l < j): a "-" followed by a Value
// becomes the negated value; when a Value stands before it, a "+" goes in between, so a-b
// becomes a + (-b). The group's first token is never a minus that follows a value of the
// list: either the group starts the list, or it starts with its bracket or function name.
void FormulaEvaluator::unaryMinusPass(TokenList &group)
{
    if (std::none_of(group.begin(), group.end(), [](const FormulaToken &t) { return isOperator(t, "-"); }))
        return;
    TokenList out;
    out.reserve(group.size() + group.size() / 2);
    std::size_t i = 0;
    for (; i + 1 < group.size(); ++i) {
        if (isOperator(group[i], "-") && group[i + 1].kind == TokenKind::Value) {
            clearParams();
            addParam(group[i + 1]);
            callFunction("!-");
            if (!out.empty() && out.back().kind == TokenKind::Value)
                out.push_back(m_plusToken);
            out.push_back(m_resultToken);
            ++i; // the negated value is consumed; the sweep goes on after it
        } else {
            out.push_back(std::move(group[i]));
        }
    }
    for (; i < group.size(); ++i)
        out.push_back(std::move(group[i]));
    group = std::move(out);
}

// Logical not: "!" and the token after it (of any kind) become the result, which is a Value
// and so never starts another "!".
void FormulaEvaluator::logicalNotPass(TokenList &group)
{
    if (std::none_of(group.begin(), group.end(), [](const FormulaToken &t) { return isOperator(t, "!"); }))
        return;
    TokenList out;
    out.reserve(group.size());
    std::size_t i = 0;
    for (; i + 1 < group.size(); ++i) {
        if (isOperator(group[i], "!")) {
            clearParams();
            addParam(group[i + 1]);
            callFunction("!");
            out.push_back(m_resultToken);
            ++i;
        } else {
            out.push_back(std::move(group[i]));
        }
    }
    for (; i < group.size(); ++i)
        out.push_back(std::move(group[i]));
    group = std::move(out);
}

// One two-operand pass (l from the group's second token while l < j): an operator of the pass
// takes the token before it, which may be the result of the previous operator (left to
// right), and the token after it, of whatever kinds.
void FormulaEvaluator::binaryPass(TokenList &group, int pass)
{
    static_assert(kBinaryPassCount == kBinaryPasses);
    auto inPass = [pass](const FormulaToken &t) { return isBinaryOperator(t, pass); };
    if (std::none_of(group.begin(), group.end(), inPass))
        return;
    TokenList out;
    out.reserve(group.size());
    out.push_back(std::move(group[0]));
    std::size_t i = 1;
    for (; i + 1 < group.size(); ++i) {
        if (inPass(group[i])) {
            clearParams();
            addParam(out.back());
            addParam(group[i + 1]);
            callFunction(group[i].text);
            out.back() = m_resultToken;
            ++i;
        } else {
            out.push_back(std::move(group[i]));
        }
    }
    for (; i < group.size(); ++i)
        out.push_back(std::move(group[i]));
    group = std::move(out);
}

void FormulaEvaluator::clearParams()
{
    m_params.clear();
    m_resultToken.text.clear();
}

void FormulaEvaluator::addParam(const FormulaToken &token)
{
    m_params.push_back(token);
}

void FormulaEvaluator::callFunction(std::string_view rawName)
{
    const std::string name = toLowerAscii(rawName);
    auto p = [this] { return getParam(1); };
    auto q = [this] { return getParam(2); };
    auto x = [this] { return textToNumber(getParam(1)); };
    auto y = [this] { return textToNumber(getParam(2)); };
    auto flag = [this](bool b) { setResult(b ? "1" : "0"); };

    if (name == "*") {
        const double a = x();
        setResult(format13(a * y()));
    } else if (name == "/") {
        const double a = x();
        const double b = y();
        if (std::fabs(b) > kTolerance)
            setResult(format13(a / b));
    } else if (name == "\\") {
        const double a = x();
        const double b = y();
        if (std::fabs(b) > kTolerance)
            setResult(format13(wholeQuotient(a, b)));
    } else if (name == "%") {
        const double a = x();
        const double b = y();
        if (std::fabs(b) > kTolerance)
            setResult(format13(remainderOf(a, b)));
    } else if (name == "+") {
        const double a = x();
        setResult(format13(a + y()));
    } else if (name == "!-") {
        setResult(format13(-x()));
    } else if (name == "$") {
        const std::string a = p();
        setResult(a + q());
    } else if (name == "==") {
        const std::string a = p();
        flag(a == q());
    } else if (name == "!=") {
        const std::string a = p();
        flag(a != q());
    } else if (name == "<") {
        const double a = x();
        flag(a - y() < -kTolerance);
    } else if (name == ">") {
        const double a = x();
        flag(a - y() > kTolerance);
    } else if (name == ">=") {
        const double a = x();
        flag(a - y() >= -kTolerance);
    } else if (name == "<=") {
        const double a = x();
        flag(a - y() <= kTolerance);
    } else if (name == "?=") {
        const std::string a = p();
        const std::string b = q();
        flag(a.compare(0, b.size(), b) == 0);
    } else if (name == "&&") {
        flag(p() == "1" && q() == "1");
    } else if (name == "||") {
        flag(p() == "1" || q() == "1");
    } else if (name == "!") {
        flag(p() == "0");
    } else {
        callUserFunction(name);
    }
}

} // namespace ql::engine::formula
