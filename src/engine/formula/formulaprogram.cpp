#include "formula/formulaprogram.h"

#include "formula/formulaevaluator.h"
#include "formula/plancoder.h"
#include "formula/significant13.h"
#include "text/number.h"

#include <cmath>
#include <cstring>
#include <map>

namespace ql::engine::formula {

namespace {

using Op = FormulaProgram::Op;

// A value's stand-in while the reduction is recorded: two bytes no formula text holds (one is
// NUL, and formulas with a NUL are not compiled) and the value's index.
constexpr char kRefMark0 = '\0';
constexpr char kRefMark1 = '\xFF';
constexpr std::size_t kRefLength = 6;

std::string refText(std::uint32_t index)
{
    std::string t(kRefLength, kRefMark0);
    t[1] = kRefMark1;
    std::memcpy(t.data() + 2, &index, sizeof index);
    return t;
}

bool readRef(std::string_view t, std::uint32_t &index)
{
    if (t.size() != kRefLength || t[0] != kRefMark0 || t[1] != kRefMark1)
        return false;
    std::memcpy(&index, t.data() + 2, sizeof index);
    return true;
}

struct OpName {
    std::string_view name;
    Op op;
    int operands;
};

// The operations callFunction applies (its other names give the empty text).
constexpr OpName kOps[] = {{"*", Op::Multiply, 2}, {"/", Op::Divide, 2}, {"\\", Op::WholeDivide, 2},
    {"%", Op::Remainder, 2}, {"+", Op::Add, 2}, {"!-", Op::Negate, 1}, {"$", Op::Concatenate, 2}, {"==", Op::Equal, 2},
    {"!=", Op::NotEqual, 2}, {"<", Op::Less, 2}, {">", Op::Greater, 2}, {">=", Op::GreaterOrEqual, 2},
    {"<=", Op::LessOrEqual, 2}, {"?=", Op::StartsWith, 2}, {"&&", Op::And, 2}, {"||", Op::Or, 2}, {"!", Op::Not, 1}};

const OpName *opNamed(std::string_view name)
{
    for (const OpName &o : kOps) {
        if (o.name == name)
            return &o;
    }
    return nullptr;
}

constexpr std::size_t kMaxDigitsLeaf = 19;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Letters are replaced one after another, A first, each pass reading the text the earlier
// ones left: a letter put in for an earlier one is replaced again, and a double-byte lead put
// in pairs differently with what follows, so that a letter hidden in a pair may come out.
// With any replacement but digits (or nothing), every letter therefore counts as read.
unsigned lettersReadWith(unsigned read, std::string_view replacements)
{
    for (char c : replacements.substr(0, 5)) {
        if (!isDigit(c))
            return 0x1Fu;
    }
    return read;
}

// Replacements with every digit as "0": what a program stands for.
std::string digitsAsZeros(std::string_view replacements)
{
    std::string out(replacements);
    for (char &c : out) {
        if (isDigit(c))
            c = '0';
    }
    return out;
}

// Tokens whose texts the reduction can hand on: values, and a function's name, which an
// operation may take as its operand and which is the result when it stands alone. (A plain
// name always turns into the empty text first.) Their letters are the leaves' slots.
bool holdsLetters(const FormulaToken &t)
{
    return t.kind == TokenKind::Value || t.kind == TokenKind::FunctionName;
}

// The arithmetic and the comparisons of numbers; the other operations read texts.
bool readsNumbers(Op op)
{
    switch (op) {
    case Op::Concatenate:
    case Op::Equal:
    case Op::NotEqual:
    case Op::StartsWith:
    case Op::And:
    case Op::Or:
    case Op::Not:
        return false;
    default:
        return true;
    }
}

constexpr std::uint64_t pow10u(std::size_t k)
{
    std::uint64_t p = 1;
    while (k-- > 0)
        p *= 10;
    return p;
}

} // namespace

// Runs the literal reduction with values standing for themselves and writes down every
// operation it applies. Operator tokens an operation takes as an operand, and the empty
// results of names and functions, become constant leaves.
class ProgramRecorder final : public FormulaEvaluator {
public:
    explicit ProgramRecorder(FormulaProgram &program)
        : m_program(program)
    {
    }

    std::uint32_t addLeaf(FormulaProgram::Leaf leaf, std::string_view text)
    {
        leaf.textBegin = static_cast<std::uint32_t>(m_program.m_texts.size());
        leaf.textLength = static_cast<std::uint32_t>(text.size());
        m_program.m_texts += text;
        m_program.m_leaves.push_back(leaf);
        return static_cast<std::uint32_t>(m_program.m_leaves.size() - 1);
    }

    // The value a text stands for: a stand-in's, or else a constant (an operator's text, the
    // empty result of a name).
    std::uint32_t valueOf(const std::string &text)
    {
        std::uint32_t index;
        if (readRef(text, index))
            return index;
        return constant(text);
    }

    // Equal leaves are one value: a formula repeats its letters over and over, and an
    // evaluation then fills each of them once.
    std::uint32_t constant(const std::string &text)
    {
        auto [it, added] = m_leavesByKey.try_emplace(text, 0);
        if (added) {
            FormulaProgram::Leaf leaf;
            leaf.number = text::textToNumber(text);
            it->second = valueIndex(addLeaf(leaf, text));
        }
        return it->second;
    }

    std::uint32_t leaf(const std::string &text, std::vector<FormulaProgram::SlotRef> &slots)
    {
        if (slots.empty())
            return constant(text);
        // Keyed apart from constants by a NUL, which no text here holds.
        std::string key = text;
        for (const FormulaProgram::SlotRef &r : slots) {
            key += '\0';
            key += std::to_string(r.position) + ':' + std::to_string(r.letter);
        }
        auto [it, added] = m_leavesByKey.try_emplace(std::move(key), 0);
        if (!added)
            return it->second;
        FormulaProgram::Leaf leaf;
        leaf.slotBegin = static_cast<std::uint32_t>(m_program.m_slots.size());
        leaf.slotCount = static_cast<std::uint32_t>(slots.size());
        const bool digitsOnly
            = text.size() <= kMaxDigitsLeaf && text.find_first_not_of("0123456789") == std::string::npos;
        if (digitsOnly) {
            leaf.kind = FormulaProgram::LeafKind::Digits;
            for (char c : text)
                leaf.base = leaf.base * 10 + static_cast<std::uint64_t>(c - '0');
            for (FormulaProgram::SlotRef &r : slots)
                r.weight = pow10u(text.size() - 1 - r.position);
        } else {
            leaf.kind = FormulaProgram::LeafKind::Text;
        }
        m_program.m_slots.insert(m_program.m_slots.end(), slots.begin(), slots.end());
        it->second = valueIndex(addLeaf(leaf, text));
        return it->second;
    }

    // Leaves and steps are numbered apart while recording (constant leaves still come in
    // between steps); resolve() puts the leaves first once their count is final.
    static std::uint32_t valueIndex(std::uint32_t leaf) { return kLeafTag | leaf; }

    void callFunction(std::string_view rawName) override
    {
        std::string name(rawName);
        for (char &c : name) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        const OpName *op = opNamed(name);
        if (op == nullptr) {
            setResult({});
            return;
        }
        if (paramCount() != op->operands) {
            // The reduction always hands an operation its operands; a program that differed
            // from it here would be wrong, so none is made.
            m_failed = true;
            setResult({});
            return;
        }
        FormulaProgram::Step step {};
        step.op = op->op;
        step.x = valueOf(getParam(1));
        step.y = op->operands > 1 ? valueOf(getParam(2)) : step.x;
        m_program.m_steps.push_back(step);
        setResult(refText(static_cast<std::uint32_t>(m_program.m_steps.size() - 1)));
    }

    bool failed() const { return m_failed; }

    // Turns the tagged leaf numbers and step numbers into value indexes (leaves first).
    std::uint32_t resolve(std::uint32_t v) const
    {
        const auto leaves = static_cast<std::uint32_t>(m_program.m_leaves.size());
        return (v & kLeafTag) != 0 ? (v & ~kLeafTag) : leaves + v;
    }

    static constexpr std::uint32_t kLeafTag = 0x80000000u;

private:
    FormulaProgram &m_program;
    std::map<std::string, std::uint32_t> m_leavesByKey;
    bool m_failed = false;
};

std::optional<FormulaProgram> FormulaProgram::compile(std::string_view formula, std::string_view replacements)
{
    if (formula.find('\0') != std::string_view::npos || replacements.find('\0') != std::string_view::npos)
        return std::nullopt;
    replacements = replacements.substr(0, 5);
    const unsigned read = lettersReadWith(codesteps::lettersRead(formula), replacements);

    FormulaProgram program;
    ProgramRecorder recorder(program);

    // Every digit letter as "0", then each one alone as "1": where a value's text changes is
    // that letter's place. The tokens must be the same apart from that.
    const std::string zeros = digitsAsZeros(replacements);
    TokenList tokens;
    recorder.tokenize(codesteps::substituteLetters(formula, zeros), tokens);
    std::vector<std::vector<SlotRef>> slots(tokens.size());
    TokenList variant;
    for (unsigned letter = 0; letter < zeros.size(); ++letter) {
        if ((read >> letter & 1u) == 0 || zeros[letter] != '0')
            continue;
        std::string digits = zeros;
        digits[letter] = '1';
        recorder.tokenize(codesteps::substituteLetters(formula, digits), variant);
        if (variant.size() != tokens.size())
            return std::nullopt;
        for (std::size_t k = 0; k < tokens.size(); ++k) {
            const FormulaToken &t = tokens[k];
            const FormulaToken &v = variant[k];
            if (v.kind != t.kind)
                return std::nullopt;
            if (t.kind == TokenKind::Operator && v.text != t.text)
                return std::nullopt;
            if (!holdsLetters(t))
                continue; // a name gives the empty text whatever it is
            if (v.text.size() != t.text.size())
                return std::nullopt;
            for (std::size_t p = 0; p < t.text.size(); ++p) {
                if (v.text[p] == t.text[p])
                    continue;
                if (t.text[p] != '0' || v.text[p] != '1')
                    return std::nullopt;
                slots[k].push_back({static_cast<std::uint32_t>(p), static_cast<std::uint8_t>(letter), 0});
            }
        }
    }

    for (std::size_t k = 0; k < tokens.size(); ++k) {
        FormulaToken &t = tokens[k];
        if (!holdsLetters(t))
            continue;
        t.text = refText(recorder.leaf(t.text, slots[k]));
    }

    // Values stand for themselves: leaves tagged, steps by their number. Both are resolved
    // to plain indexes once the count of leaves is final.
    const std::string result = recorder.reduce(tokens);
    if (recorder.failed())
        return std::nullopt;
    const std::uint32_t out = recorder.valueOf(result);
    program.m_readAsNumber.assign(program.m_leaves.size() + program.m_steps.size(), false);
    for (Step &s : program.m_steps) {
        s.x = recorder.resolve(s.x);
        s.y = recorder.resolve(s.y);
        if (readsNumbers(s.op)) {
            program.m_readAsNumber[s.x] = true;
            program.m_readAsNumber[s.y] = true;
        }
    }
    program.m_result = recorder.resolve(out);
    return program;
}

struct FormulaProgram::Scratch {
    std::vector<double> numbers;
    std::vector<Form> forms; // the steps'
    std::vector<double> unrounded; // the steps' results that are not finite
    std::vector<std::uint32_t> pending; // values still to write, for appendText
    std::string a;
    std::string b;
};

void FormulaProgram::appendLeaf(const Leaf &leaf, const Slots &slots, std::string &out) const
{
    const std::size_t at = out.size();
    out.append(m_texts, leaf.textBegin, leaf.textLength);
    for (std::uint32_t k = 0; k < leaf.slotCount; ++k) {
        const SlotRef &s = m_slots[leaf.slotBegin + k];
        out[at + s.position] = static_cast<char>('0' + slots[s.letter]);
    }
}

void FormulaProgram::appendText(std::uint32_t value, const Slots &slots, Scratch &s, std::string &out) const
{
    // A join's operands are written in order: the right one waits while the left one is
    // written. Nested joins go on the list, not the call stack, however deep they are.
    const auto leaves = static_cast<std::uint32_t>(m_leaves.size());
    std::vector<std::uint32_t> &pending = s.pending;
    pending.clear();
    pending.push_back(value);
    while (!pending.empty()) {
        const std::uint32_t v = pending.back();
        pending.pop_back();
        if (v < leaves) {
            appendLeaf(m_leaves[v], slots, out);
            continue;
        }
        const std::uint32_t step = v - leaves;
        char buf[kNumberTextCapacity];
        switch (s.forms[step]) {
        case Form::Number:
            out.append(buf, format13Into(s.numbers[v], buf));
            break;
        case Form::NotFinite:
            out.append(buf, format13Into(s.unrounded[step], buf));
            break;
        case Form::Empty:
            break;
        case Form::Text:
            pending.push_back(m_steps[step].y);
            pending.push_back(m_steps[step].x);
            break;
        }
    }
}

// The operations on texts: rare but for joins, and done on the texts themselves.
void FormulaProgram::textStep(std::size_t k, const Slots &slots, Scratch &s) const
{
    const Step &step = m_steps[k];
    const std::size_t value = m_leaves.size() + k;
    double &out = s.numbers[value];
    Form &form = s.forms[k];
    if (step.op == Op::Concatenate) {
        form = Form::Text;
        if (m_readAsNumber[value]) {
            s.a.clear();
            appendText(static_cast<std::uint32_t>(value), slots, s, s.a);
            out = text::textToNumber(s.a);
        }
        return;
    }
    s.a.clear();
    appendText(step.x, slots, s, s.a);
    s.b.clear();
    appendText(step.y, slots, s, s.b);
    bool b = false;
    switch (step.op) {
    case Op::Equal:
        b = s.a == s.b;
        break;
    case Op::NotEqual:
        b = s.a != s.b;
        break;
    case Op::StartsWith:
        b = s.a.compare(0, s.b.size(), s.b) == 0;
        break;
    case Op::And:
        b = s.a == "1" && s.b == "1";
        break;
    case Op::Or:
        b = s.a == "1" || s.b == "1";
        break;
    case Op::Not:
        b = s.a == "0";
        break;
    default:
        break;
    }
    out = b ? 1.0 : 0.0;
    form = Form::Number;
}

void FormulaProgram::evaluate(const Slots &slots, ProgramResult &result) const
{
    thread_local Scratch s;
    const std::size_t leaves = m_leaves.size();
    s.numbers.resize(leaves + m_steps.size());
    s.forms.resize(m_steps.size());
    s.unrounded.resize(m_steps.size());
    double *num = s.numbers.data();

    for (std::size_t i = 0; i < leaves; ++i) {
        const Leaf &leaf = m_leaves[i];
        switch (leaf.kind) {
        case LeafKind::Constant:
            num[i] = leaf.number;
            break;
        case LeafKind::Digits: {
            std::uint64_t v = leaf.base;
            for (std::uint32_t k = 0; k < leaf.slotCount; ++k) {
                const SlotRef &r = m_slots[leaf.slotBegin + k];
                v += r.weight * static_cast<std::uint64_t>(slots[r.letter]);
            }
            num[i] = static_cast<double>(v);
            break;
        }
        case LeafKind::Text:
            if (m_readAsNumber[i]) {
                s.a.clear();
                appendLeaf(leaf, slots, s.a);
                num[i] = text::textToNumber(s.a);
            }
            break;
        }
    }

    Form *form = s.forms.data();
    double *out = num + leaves;
    auto flag = [&](std::size_t k, bool b) {
        out[k] = b ? 1.0 : 0.0;
        form[k] = Form::Number;
    };
    for (std::size_t k = 0; k < m_steps.size(); ++k) {
        const Step &step = m_steps[k];
        const double x = num[step.x];
        const double y = num[step.y];
        double r; // an arithmetic result, rounded below
        switch (step.op) {
        case Op::Multiply:
            r = x * y;
            break;
        case Op::Add:
            r = x + y;
            break;
        case Op::Negate:
            r = -x;
            break;
        case Op::Divide:
        case Op::WholeDivide:
        case Op::Remainder:
            if (!(std::fabs(y) > text::kTolerance)) {
                out[k] = 0;
                form[k] = Form::Empty;
                continue;
            }
            r = step.op == Op::Divide ? x / y : step.op == Op::WholeDivide ? wholeQuotient(x, y) : remainderOf(x, y);
            break;
        case Op::Less:
            flag(k, x - y < -text::kTolerance);
            continue;
        case Op::Greater:
            flag(k, x - y > text::kTolerance);
            continue;
        case Op::GreaterOrEqual:
            flag(k, x - y >= -text::kTolerance);
            continue;
        case Op::LessOrEqual:
            flag(k, x - y <= text::kTolerance);
            continue;
        default:
            textStep(k, slots, s);
            continue;
        }
        // What travels on is the number the result's text reads as. "inf" and "nan" read as
        // 0, so a result that is not finite keeps its value for its text.
        out[k] = round13(r);
        form[k] = Form::Number;
        if (!std::isfinite(r)) [[unlikely]] {
            s.unrounded[k] = r;
            form[k] = Form::NotFinite;
        }
    }

    if (m_result >= leaves && form[m_result - leaves] == Form::Number) {
        result.isNumber = true;
        result.number = num[m_result];
        return;
    }
    result.isNumber = false;
    result.text.clear();
    appendText(m_result, slots, s, result.text);
}

FormulaPrograms::FormulaPrograms(std::string formula)
    : m_formula(std::move(formula))
    , m_read(codesteps::lettersRead(m_formula))
{
}

const FormulaProgram *FormulaPrograms::forReplacements(std::string_view chars, Slots &slots) const
{
    // Letters the formula does not read change nothing: they count as digits, and those at
    // the end are dropped.
    std::size_t filled = std::min<std::size_t>(chars.size(), 5);
    const unsigned read = lettersReadWith(m_read, chars.substr(0, filled));
    while (filled > 0 && (read >> (filled - 1) & 1u) == 0)
        --filled;
    char pattern[5];
    bool digitsOnly = true;
    for (std::size_t i = 0; i < filled; ++i) {
        const char c = chars[i];
        const bool digit = isDigit(c) || (read >> i & 1u) == 0;
        slots[i] = static_cast<std::int8_t>(isDigit(c) ? c - '0' : 0);
        pattern[i] = digit ? '0' : c;
        digitsOnly = digitsOnly && digit;
    }
    const std::string_view replacements(pattern, filled);
    if (digitsOnly) {
        Entry &entry = m_byFilled[filled];
        std::call_once(entry.once, [&] { entry.program = FormulaProgram::compile(m_formula, replacements); });
        return entry.program ? &*entry.program : nullptr;
    }
    // Bytes other than digits come from texts in the formula's own results: few kinds of them
    // come up in a run. A program stays where it is once made, so the pointer outlives the lock.
    const std::lock_guard lock(m_othersMutex);
    auto it = m_others.find(replacements);
    if (it == m_others.end()) {
        if (m_others.size() >= kMaxOtherPrograms)
            return nullptr;
        it = m_others.emplace(std::string(replacements), FormulaProgram::compile(m_formula, replacements)).first;
    }
    return it->second ? &*it->second : nullptr;
}

} // namespace ql::engine::formula
