#include "formula/fastformula.h"

#include "formula/formulaevaluator.h"
#include "formula/significant13.h"
#include "text/number.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ql::engine::formula {

std::optional<FastFormula> FastFormula::compile(std::string_view formula, bool lettersAreSlots)
{
    std::optional<FastFormula> f(std::in_place);
    if (!f->parse(formula, lettersAreSlots))
        f.reset();
    return f;
}

namespace {

// What each byte of a formula is: 0–9 a digit, 10–14 a letter A–E (either case), 15–18 an
// operator (+ - * /), kNotInSubset anything else.
constexpr std::uint8_t kNotInSubset = 255;
constexpr std::uint8_t kFirstOperator = 15;

constexpr std::array<std::uint8_t, 256> kByteCodes = [] {
    std::array<std::uint8_t, 256> codes {};
    for (auto &c : codes)
        c = kNotInSubset;
    for (int d = 0; d < 10; ++d)
        codes['0' + d] = static_cast<std::uint8_t>(d);
    for (int l = 0; l < 5; ++l)
        codes['A' + l] = codes['a' + l] = static_cast<std::uint8_t>(10 + l);
    codes['+'] = kFirstOperator;
    codes['-'] = kFirstOperator + 1;
    codes['*'] = kFirstOperator + 2;
    codes['/'] = kFirstOperator + 3;
    return codes;
}();

// What a symbol code adds to an operand being read: its digit (0 for a letter), its letter's bit
// (0 for a digit) and which weight counts it (a letter's own; the sixth, unread, for a digit).
// Looked up rather than tested, so that no branch asks whether the symbol is a letter: which
// comes next is as good as random in the search's formulas.
struct SymbolPart {
    std::uint8_t digit;
    std::uint8_t letterBit;
    std::uint8_t weight;
};

constexpr std::array<SymbolPart, kFirstOperator> kSymbolParts = [] {
    std::array<SymbolPart, kFirstOperator> parts {};
    for (unsigned code = 0; code < kFirstOperator; ++code) {
        const bool letter = code >= 10;
        parts[code]
            = {static_cast<std::uint8_t>(letter ? 0 : code), static_cast<std::uint8_t>(letter ? 1u << (code - 10) : 0),
                static_cast<std::uint8_t>(letter ? code - 10 : 5)};
    }
    return parts;
}();

} // namespace

bool FastFormula::parse(std::string_view formula, bool lettersAreSlots)
{
    FastFormula &f = *this;
    f.m_operandCount = 0;
    unsigned slotMask = 0;
    int symbols = 0;
    int length = 0; // of the operand being read
    Op op = First;
    // The operand being read as a number once its letters are filled: a base and a weight per
    // letter (the sixth takes a digit's, and nobody reads it), each times ten per symbol, so
    // that a digit and a letter take the same path (kSymbolParts).
    std::uint64_t base = 0;
    std::uint64_t weight[6] = {};
    auto closeOperand = [&]() {
        if (length == 0 || length > kMaxOperandLength || f.m_operandCount == kMaxOperands)
            return false;
        Operand &o = f.m_operands[f.m_operandCount++];
        o.base = base;
        for (int l = 0; l < 5; ++l)
            o.weight[l] = weight[l];
        o.begin = static_cast<std::uint8_t>(symbols - length);
        o.length = static_cast<std::uint8_t>(length);
        o.op = op;
        o.large = length > 13;
        length = 0;
        base = 0;
        for (std::uint64_t &w : weight)
            w = 0;
        return true;
    };
    static constexpr Op kOperators[4] = {Add, Subtract, Multiply, Divide};
    for (char c : formula) {
        const unsigned code = kByteCodes[static_cast<unsigned char>(c)];
        if (code < kFirstOperator) {
            if (!lettersAreSlots && code >= 10) // the first test is the same for every symbol
                return false;
            if (symbols == kMaxSymbols)
                return false;
            const SymbolPart &part = kSymbolParts[code];
            slotMask |= part.letterBit;
            base = base * 10 + part.digit;
            for (std::uint64_t &w : weight)
                w *= 10;
            weight[part.weight] += 1;
            f.m_symbols[symbols++] = static_cast<std::uint8_t>(code);
            ++length;
        } else if (code < kFirstOperator + 4) {
            if (!closeOperand())
                return false;
            op = kOperators[code - kFirstOperator];
        } else {
            return false;
        }
    }
    if (!closeOperand())
        return false;
    f.m_slotMask = static_cast<std::uint8_t>(slotMask);
    f.markExactOperations();
    return true;
}

void FastFormula::markExactOperations()
{
    // Bounds on the digits of the current term and of the sum of the closed ones while they are
    // known to be whole numbers (an operand has at most as many digits as symbols); −1 once
    // they may not be.
    constexpr int kWholeDigits = 13; // below 10^13: written digit for digit, read back exactly
    auto operandDigits = [](const Operand &o) { return o.length <= kWholeDigits ? int {o.length} : -1; };
    m_operands[0].exact = false; // the first operand has no operation
    int term = operandDigits(m_operands[0]);
    int sum = -1;
    bool haveSum = false;
    for (int i = 1; i < m_operandCount; ++i) {
        Operand &o = m_operands[i];
        o.exact = false;
        switch (o.op) {
        case Multiply:
            o.exact = term >= 0 && term + o.length <= kWholeDigits;
            term = o.exact ? term + o.length : -1;
            break;
        case Divide:
            term = -1;
            break;
        default:
            if (haveSum) {
                const int digits = std::max(sum, term) + 1;
                o.exact = sum >= 0 && term >= 0 && digits <= kWholeDigits;
                sum = o.exact ? digits : -1;
            } else {
                sum = term;
                haveSum = true;
            }
            term = operandDigits(o);
            break;
        }
    }
}

bool FastFormula::evaluate(const Slots &slots, FastResult &result) const
{
    unsigned emptyMask = 0;
    for (unsigned s = 0; s < 5; ++s)
        emptyMask |= (slots[s] < 0 ? 1u : 0u) << s;
    return evaluate(slots, static_cast<std::uint8_t>(emptyMask), result);
}

// The literal reduction, in numbers: a minus after an operand has become "+" and the negated
// operand; products and quotients are taken left to right within each term, then the terms are
// added left to right. Every computed value is what its 13-digit text reads back as; operands
// as written are read exactly.
struct FastFormula::Reduction {
    double sum = 0; // the sum of the closed terms (a read-back value once added)
    bool haveSum = false;
    bool termEmpty = false;
    double term; // the current term as its token reads
    double lastResult = 0; // the last product or quotient before its rounding

    explicit Reduction(std::uint64_t first)
        : term(toDouble(first))
    {
    }

    // Operands below 2^63 (all but some of 19 digits) convert as signed numbers: one
    // instruction, where the unsigned conversion takes several.
    [[gnu::always_inline]] static double toDouble(std::uint64_t whole)
    {
        const auto signedWhole = static_cast<std::int64_t>(whole);
        return signedWhole >= 0 ? static_cast<double>(signedWhole) : static_cast<double>(whole);
    }

    [[gnu::always_inline]] void apply(const Operand &o, std::uint64_t whole)
    {
        const double x = toDouble(whole);
        switch (o.op) {
        case Multiply:
            lastResult = term * x;
            term = o.exact ? lastResult : round13(lastResult);
            termEmpty = false;
            break;
        case Divide:
            // A whole operand is within 1e-7 of zero only when it is zero.
            if (whole != 0) {
                lastResult = term / x;
                term = round13(lastResult);
                termEmpty = false;
            } else {
                term = 0; // the empty text reads as 0
                termEmpty = true;
            }
            break;
        default:
            sum = haveSum ? (o.exact ? sum + term : round13(sum + term)) : term;
            haveSum = true;
            term = o.op == Add ? x : o.large ? round13(-x) : -x;
            termEmpty = false;
            break;
        }
    }

    [[gnu::always_inline]] void finish(FastResult &result) const
    {
        if (haveSum) {
            result.form = FastResult::Form::Number;
            result.number = sum + term;
        } else if (termEmpty) {
            result.form = FastResult::Form::Empty;
        } else {
            // At least one product or quotient (a lone operand is written as it stands).
            result.form = FastResult::Form::Number;
            result.number = lastResult;
        }
    }
};

[[gnu::always_inline]] inline std::uint64_t FastFormula::denseValue(int i, const std::uint64_t (&s)[5]) const
{
    // Unused letters have weight 0, so their slots (even empty ones) add nothing.
    const Operand &o = m_operands[i];
    return o.base + o.weight[0] * s[0] + o.weight[1] * s[1] + o.weight[2] * s[2] + o.weight[3] * s[3]
        + o.weight[4] * s[4];
}

namespace {

[[gnu::always_inline]] inline void widen(const Slots &slots, std::uint64_t (&out)[5])
{
    for (std::size_t i = 0; i < 5; ++i)
        out[i] = static_cast<std::uint64_t>(slots[i]);
}

} // namespace

bool FastFormula::evaluate(const Slots &slots, std::uint8_t emptyMask, FastResult &result) const
{
    // A letter replaced by nothing shortens its operand: those are read digit by digit.
    if ((emptyMask & m_slotMask) != 0)
        return evaluateSparse(slots, result);
    if (m_operandCount == 1) {
        writeLone(slots, result);
        return true;
    }
    std::uint64_t s[5];
    widen(slots, s);
    Reduction r(denseValue(0, s));
    for (int i = 1; i < m_operandCount; ++i)
        r.apply(m_operands[i], denseValue(i, s));
    r.finish(result);
    return true;
}

void FastFormula::evaluatePair(const FastFormula &a, const Slots &slotsA, std::uint8_t emptyA, FastResult &resultA,
    bool &okA, const FastFormula &b, const Slots &slotsB, std::uint8_t emptyB, FastResult &resultB, bool &okB)
{
    if ((emptyA & a.m_slotMask) != 0 || (emptyB & b.m_slotMask) != 0 || a.m_operandCount == 1
        || b.m_operandCount == 1) {
        okA = a.evaluate(slotsA, emptyA, resultA);
        okB = b.evaluate(slotsB, emptyB, resultB);
        return;
    }
    // Each reduction is a chain of dependent roundings; stepping the two together lets the
    // processor work on one while the other waits.
    std::uint64_t sa[5], sb[5];
    widen(slotsA, sa);
    widen(slotsB, sb);
    Reduction ra(a.denseValue(0, sa));
    Reduction rb(b.denseValue(0, sb));
    const int both = std::min(a.m_operandCount, b.m_operandCount);
    int i = 1;
    for (; i < both; ++i) {
        ra.apply(a.m_operands[i], a.denseValue(i, sa));
        rb.apply(b.m_operands[i], b.denseValue(i, sb));
    }
    for (int k = i; k < a.m_operandCount; ++k)
        ra.apply(a.m_operands[k], a.denseValue(k, sa));
    for (int k = i; k < b.m_operandCount; ++k)
        rb.apply(b.m_operands[k], b.denseValue(k, sb));
    ra.finish(resultA);
    rb.finish(resultB);
    okA = okB = true;
}

void FastFormula::writeLone(const Slots &slots, FastResult &result) const
{
    // A lone operand is returned as written (leading zeros and all).
    const Operand &o = m_operands[0];
    std::size_t n = 0;
    for (int k = o.begin; k < o.begin + o.length; ++k) {
        int d = m_symbols[k];
        if (d >= 10)
            d = slots[static_cast<std::size_t>(d - 10)];
        if (d >= 0)
            result.written[n++] = static_cast<char>('0' + d);
    }
    result.form = FastResult::Form::Written;
    result.writtenLength = static_cast<std::uint8_t>(n);
}

// For slots some of which are empty: each operand is read digit by digit without its empty
// letters. An operand left without any digit leaves its operator next to another one or at an
// end of the text, which the literal reduction treats in its own way (see evaluateVanished).
bool FastFormula::evaluateSparse(const Slots &slots, FastResult &result) const
{
    // What each symbol code stands for: a digit, or kEmptySlot for a letter replaced by
    // nothing. Symbols are read through it without a branch: whether the next one is a letter,
    // and an empty one, is as good as random.
    std::int8_t stands[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::memcpy(stands + 10, slots.data(), slots.size());
    std::uint64_t values[kMaxOperands];
    unsigned vanished = 0; // bit i: operand i lost every digit
    for (int i = 0; i < m_operandCount; ++i) {
        const Operand &o = m_operands[i];
        std::uint64_t whole = 0;
        int digits = 0;
        for (int k = o.begin; k < o.begin + o.length; ++k) {
            const int d = stands[m_symbols[k]];
            const bool kept = d >= 0;
            whole = kept ? whole * 10 + static_cast<std::uint64_t>(d) : whole;
            digits += kept ? 1 : 0;
        }
        vanished |= (digits == 0 ? 1u : 0u) << i;
        values[i] = whole;
    }
    if (vanished != 0)
        return evaluateVanished(values, vanished, result);
    if (m_operandCount == 1) {
        writeLone(slots, result);
        return true;
    }
    Reduction r(values[0]);
    for (int i = 1; i < m_operandCount; ++i)
        r.apply(m_operands[i], values[i]);
    r.finish(result);
    return true;
}

// The literal reduction of a text whose first or last operand vanished (`vanished`, bit i for
// operand i). Its passes only ever apply an operator that stands between two tokens, and a
// token at the front is never taken as a right-hand operand, so:
// - an operator left at the end is never applied and stays behind a value: no single result,
//   the empty text;
// - an operator left at the front stays there (the empty text), unless it is a minus, which
//   negates the operand after it before anything else; the rest then reduces as usual.
// Other shapes (an operator next to another, a text of one operator) are left to the literal
// evaluator.
bool FastFormula::evaluateVanished(const std::uint64_t *values, unsigned vanished, FastResult &result) const
{
    const unsigned ends = 1u | (1u << (m_operandCount - 1));
    if ((vanished & ~ends) != 0 || (m_operandCount == 2 && vanished == ends))
        return false;
    if (m_operandCount == 1 || (vanished >> (m_operandCount - 1)) != 0 || m_operands[1].op != Subtract) {
        result.form = FastResult::Form::Empty; // the empty text, or an operator left at an end
        return true;
    }
    // The text opens with a minus: the negated operand 1 is read back as its 13-digit text.
    const double negated = -Reduction::toDouble(values[1]);
    if (m_operandCount == 2) {
        result.form = FastResult::Form::Number;
        result.number = negated;
        return true;
    }
    // The exactness marks still hold: without operand 0, every term and sum is the same or
    // smaller in magnitude.
    Reduction r(0);
    r.term = m_operands[1].large ? round13(negated) : negated;
    for (int i = 2; i < m_operandCount; ++i)
        r.apply(m_operands[i], values[i]);
    r.finish(result);
    return true;
}

namespace {

// A result as text: a number through `writeNumber`, a lone value as written, nothing for an
// empty result.
template <typename WriteNumber> std::size_t textInto(const FastResult &r, char *out, WriteNumber writeNumber)
{
    switch (r.form) {
    case FastResult::Form::Number:
        return writeNumber(r.number, out);
    case FastResult::Form::Written:
        std::memcpy(out, r.written, r.writtenLength);
        return r.writtenLength;
    case FastResult::Form::Empty:
        break;
    }
    return 0;
}

} // namespace

std::size_t resultTextInto(const FastResult &r, char *out)
{
    return textInto(r, out, format13Into);
}

std::size_t cleanedResultInto(const FastResult &r, char *out)
{
    return textInto(r, out, cleaned13Into);
}

std::string evaluateText(std::string_view text, EvaluatorKind kind)
{
    if (kind == EvaluatorKind::Fast) {
        if (auto f = FastFormula::compile(text, false)) {
            FastResult r;
            if (f->evaluate(Slots {}, r)) {
                char buf[kResultTextCapacity];
                return std::string(buf, resultTextInto(r, buf));
            }
        }
    }
    FormulaEvaluator evaluator;
    return evaluator.evaluate(text);
}

} // namespace ql::engine::formula
