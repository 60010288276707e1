#include "formula/fastformula.h"

#include "formula/formulaevaluator.h"
#include "formula/significant13.h"
#include "text/number.h"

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

bool FastFormula::parse(std::string_view formula, bool lettersAreSlots)
{
    FastFormula &f = *this;
    f.m_operandCount = 0;
    f.m_slotMask = 0;
    int symbols = 0;
    int length = 0; // of the operand being read
    Op op = First;
    auto closeOperand = [&]() {
        if (length == 0 || length > kMaxOperandLength || f.m_operandCount == kMaxOperands)
            return false;
        Operand &o = f.m_operands[f.m_operandCount++];
        o.base = 0;
        for (std::uint64_t &w : o.weight)
            w = 0;
        o.begin = static_cast<std::uint8_t>(symbols - length);
        o.length = static_cast<std::uint8_t>(length);
        o.op = op;
        o.large = length > 13;
        length = 0;
        return true;
    };
    for (char c : formula) {
        int symbol = -1;
        if (c >= '0' && c <= '9')
            symbol = c - '0';
        else if (lettersAreSlots && c >= 'A' && c <= 'E')
            symbol = 10 + (c - 'A');
        else if (lettersAreSlots && c >= 'a' && c <= 'e')
            symbol = 10 + (c - 'a');
        if (symbol >= 0) {
            if (symbols == kMaxSymbols)
                return false;
            if (symbol >= 10)
                f.m_slotMask = static_cast<std::uint8_t>(f.m_slotMask | (1u << (symbol - 10)));
            f.m_symbols[symbols++] = static_cast<std::uint8_t>(symbol);
            ++length;
        } else if (c == '+' || c == '-' || c == '*' || c == '/') {
            if (!closeOperand())
                return false;
            op = c == '*' ? Multiply : c == '/' ? Divide : c == '+' ? Add : Subtract;
        } else {
            return false;
        }
    }
    if (!closeOperand())
        return false;

    // Positional weights of each operand's letters, for draws that fill every letter.
    for (int i = 0; i < f.m_operandCount; ++i) {
        Operand &o = f.m_operands[i];
        std::uint64_t place = 1;
        for (int k = o.begin + o.length - 1; k >= o.begin; --k, place *= 10) {
            const int symbol = f.m_symbols[k];
            if (symbol < 10)
                o.base += static_cast<std::uint64_t>(symbol) * place;
            else
                o.weight[symbol - 10] += place;
        }
    }
    return true;
}

bool FastFormula::evaluate(const Slots &slots, FastResult &result) const
{
    unsigned emptyMask = 0;
    for (unsigned s = 0; s < 5; ++s)
        emptyMask |= (slots[s] < 0 ? 1u : 0u) << s;
    return evaluate(slots, static_cast<std::uint8_t>(emptyMask), result);
}

bool FastFormula::evaluate(const Slots &slots, std::uint8_t emptyMask, FastResult &result) const
{
    // A letter replaced by nothing shortens its operand: those are read digit by digit.
    if ((emptyMask & m_slotMask) != 0)
        return evaluateSparse(slots, result);
    if (m_operandCount == 1) {
        writeLone(slots, result);
        return true;
    }
    // Unused letters have weight 0, so their slots (even empty ones) add nothing.
    const auto s0 = static_cast<std::uint64_t>(slots[0]), s1 = static_cast<std::uint64_t>(slots[1]),
               s2 = static_cast<std::uint64_t>(slots[2]), s3 = static_cast<std::uint64_t>(slots[3]),
               s4 = static_cast<std::uint64_t>(slots[4]);
    reduce(
        [&](int i) {
            const Operand &o = m_operands[i];
            return o.base + o.weight[0] * s0 + o.weight[1] * s1 + o.weight[2] * s2 + o.weight[3] * s3
                + o.weight[4] * s4;
        },
        result);
    return true;
}

template <typename OperandValue> void FastFormula::reduce(OperandValue operandValue, FastResult &result) const
{
    // The literal reduction, in numbers: a minus after an operand has become "+" and the
    // negated operand; products and quotients are taken left to right within each term, then
    // the terms are added left to right. Every computed value is what its 13-digit text reads
    // back as; operands as written are read exactly.
    double sum = 0; // the sum of the closed terms (a read-back value once added)
    bool haveSum = false;
    double term = static_cast<double>(operandValue(0)); // the current term as its token reads
    bool termEmpty = false;
    double lastResult = 0; // the last product or quotient before its rounding
    for (int i = 1; i < m_operandCount; ++i) {
        const Operand &o = m_operands[i];
        const std::uint64_t whole = operandValue(i);
        const double x = static_cast<double>(whole);
        switch (o.op) {
        case Multiply:
            lastResult = term * x;
            term = round13(lastResult);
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
            sum = haveSum ? round13(sum + term) : term;
            haveSum = true;
            term = o.op == Add ? x : o.large ? round13(-x) : -x;
            termEmpty = false;
            break;
        }
    }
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
// letters, and one left without any digit gives the text another shape.
bool FastFormula::evaluateSparse(const Slots &slots, FastResult &result) const
{
    std::uint64_t values[kMaxOperands];
    for (int i = 0; i < m_operandCount; ++i) {
        const Operand &o = m_operands[i];
        std::uint64_t whole = 0;
        int digits = 0;
        for (int k = o.begin; k < o.begin + o.length; ++k) {
            int d = m_symbols[k];
            if (d >= 10) {
                d = slots[static_cast<std::size_t>(d - 10)];
                if (d < 0)
                    continue;
            }
            whole = whole * 10 + static_cast<std::uint64_t>(d);
            ++digits;
        }
        if (digits == 0)
            return false;
        values[i] = whole;
    }
    if (m_operandCount == 1)
        writeLone(slots, result);
    else
        reduce([&values](int i) { return values[i]; }, result);
    return true;
}

namespace {

// A result as text: a number through `writeNumber`, a lone value as written, nothing for an
// empty result.
template <typename WriteNumber>
std::size_t textInto(const FastResult &r, char *out, WriteNumber writeNumber)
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

}  // namespace

std::size_t resultTextInto(const FastResult &r, char *out) { return textInto(r, out, format13Into); }

std::size_t cleanedResultInto(const FastResult &r, char *out) { return textInto(r, out, cleaned13Into); }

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
