#include "formula/fastformula.h"

#include "formula/formulaevaluator.h"
#include "formula/significant13.h"
#include "text/number.h"

#include <cmath>
#include <cstring>

namespace ql::engine::formula {

std::optional<FastFormula> FastFormula::compile(std::string_view formula, bool lettersAreSlots)
{
    FastFormula f;
    int symbols = 0;
    int length = 0; // of the operand being read
    char op = 0;
    auto closeOperand = [&]() {
        if (length == 0 || length > kMaxOperandLength || f.m_operandCount == kMaxOperands)
            return false;
        Operand &o = f.m_operands[f.m_operandCount++];
        o.begin = static_cast<std::uint8_t>(symbols - length);
        o.length = static_cast<std::uint8_t>(length);
        o.op = op;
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
                return std::nullopt;
            if (symbol >= 10)
                f.m_slotMask = static_cast<std::uint8_t>(f.m_slotMask | (1u << (symbol - 10)));
            f.m_symbols[symbols++] = static_cast<std::uint8_t>(symbol);
            ++length;
        } else if (c == '+' || c == '-' || c == '*' || c == '/') {
            if (!closeOperand())
                return std::nullopt;
            op = c;
        } else {
            return std::nullopt;
        }
    }
    if (!closeOperand())
        return std::nullopt;

    // Positional weights of each operand's letters, for draws that fill every letter.
    int pairs = 0;
    for (int i = 0; i < f.m_operandCount; ++i) {
        Operand &o = f.m_operands[i];
        std::uint64_t weights[5] = {};
        bool used[5] = {};
        std::uint64_t place = 1;
        for (int k = o.begin + o.length - 1; k >= o.begin; --k, place *= 10) {
            const int symbol = f.m_symbols[k];
            if (symbol < 10) {
                o.base += static_cast<std::uint64_t>(symbol) * place;
            } else {
                weights[symbol - 10] += place;
                used[symbol - 10] = true;
            }
        }
        o.firstLetter = static_cast<std::uint8_t>(pairs);
        for (int letter = 0; letter < 5; ++letter) {
            if (used[letter]) {
                f.m_letterSlot[pairs] = static_cast<std::uint8_t>(letter);
                f.m_letterWeight[pairs] = weights[letter];
                ++pairs;
            }
        }
        o.letters = static_cast<std::uint8_t>(pairs - o.firstLetter);
    }
    return f;
}

bool FastFormula::evaluate(const Slots &slots, FastResult &result) const
{
    // The literal reduction, in numbers: a minus after an operand has become "+" and the
    // negated operand; products and quotients are taken left to right within each term, then
    // the terms are added left to right. Every computed value is what its 13-digit text reads
    // back as; operands as written are read exactly.
    double sum = 0; // the sum of the closed terms (a read-back value once added)
    int closedTerms = 0;
    double term = 0; // the current term's value as its token reads
    bool termEmpty = false;
    double lastResult = 0; // the last product or quotient before its rounding
    std::uint8_t emptyMask = 0;
    for (std::size_t s = 0; s < 5; ++s) {
        if (slots[s] < 0)
            emptyMask = static_cast<std::uint8_t>(emptyMask | (1u << s));
    }
    // A letter replaced by nothing shortens its operand: read those digit by digit.
    const bool filled = (emptyMask & m_slotMask) == 0;
    for (int i = 0; i < m_operandCount; ++i) {
        const Operand &o = m_operands[i];
        std::uint64_t whole = o.base;
        if (filled) {
            for (int p = o.firstLetter; p < o.firstLetter + o.letters; ++p)
                whole += m_letterWeight[p] * static_cast<std::uint64_t>(slots[m_letterSlot[p]]);
        } else {
            whole = 0;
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
        }
        const double x = static_cast<double>(whole);

        if (i == 0) {
            term = x;
            if (m_operandCount == 1) {
                // A lone operand is returned as written (leading zeros and all).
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
                return true;
            }
        } else if (o.op == '*') {
            lastResult = term * x;
            term = round13(lastResult);
            termEmpty = false;
        } else if (o.op == '/') {
            if (std::fabs(x) > text::kTolerance) {
                lastResult = term / x;
                term = round13(lastResult);
                termEmpty = false;
            } else {
                term = 0; // the empty text reads as 0
                termEmpty = true;
            }
        } else {
            if (closedTerms == 0)
                sum = term;
            else
                sum = round13(sum + term);
            ++closedTerms;
            term = o.op == '-' ? round13(-x) : x;
            termEmpty = false;
        }
    }
    if (closedTerms > 0) {
        result.form = FastResult::Form::Number;
        result.number = sum + term;
    } else if (termEmpty) {
        result.form = FastResult::Form::Empty;
    } else {
        // At least one product or quotient: a lone operand was returned above.
        result.form = FastResult::Form::Number;
        result.number = lastResult;
    }
    return true;
}

std::size_t resultTextInto(const FastResult &r, char *out)
{
    switch (r.form) {
    case FastResult::Form::Number:
        return format13Into(r.number, out);
    case FastResult::Form::Written:
        std::memcpy(out, r.written, r.writtenLength);
        return r.writtenLength;
    case FastResult::Form::Empty:
        break;
    }
    return 0;
}

std::size_t cleanedResultInto(const FastResult &r, char *out)
{
    switch (r.form) {
    case FastResult::Form::Number:
        return cleaned13Into(r.number, out);
    case FastResult::Form::Written:
        std::memcpy(out, r.written, r.writtenLength);
        return r.writtenLength;
    case FastResult::Form::Empty:
        break;
    }
    return 0;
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
