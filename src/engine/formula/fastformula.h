#pragma once
// The formula search's evaluation path. A formula of the search's shape (operands made of
// digits and the letters A–E, joined by + - * /) is parsed once with its letters as slots and
// then evaluated for many draws. Its results are byte-identical to the literal evaluator's:
// the same operation order (a minus negates its operand, products and quotients left to
// right, then the sums left to right), the same 13-digit rounding after every operation
// (significant13.h), a quotient by a divisor within 1e-7 of zero giving an empty operand that
// later reads as 0, and a lone operand returned as written. Letters replaced by nothing may
// empty the operand at either end of the text, which the literal reduction handles in its own
// way, and so does this path. Anything else is left to the literal evaluator.

#include "formula/evaluatorkind.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ql::engine::formula {

// What each letter A–E is replaced by: a digit 0–9, or kEmptySlot for the empty text.
using Slots = std::array<std::int8_t, 5>;
inline constexpr std::int8_t kEmptySlot = -1;

// Capacity of the texts resultTextInto and cleanedResultInto write.
inline constexpr std::size_t kResultTextCapacity = 32;

// One evaluation's result in the form the evaluator's result text takes.
struct FastResult {
    enum class Form : std::uint8_t {
        Number, // the text of `number` with 13 significant digits
        Empty, // "": the last operation divided by (nearly) zero
        Written, // a formula without operators: its one operand, digit for digit
    };
    Form form = Form::Empty;
    std::uint8_t writtenLength = 0;
    double number = 0;
    char written[kResultTextCapacity]; // the first writtenLength bytes are set
};

class FastFormula {
public:
    static constexpr int kMaxOperands = 16;
    static constexpr int kMaxSymbols = 128;
    // Operands of up to 19 digits are exact as 64-bit integers, whose conversion to double
    // rounds like the text→number rule.
    static constexpr int kMaxOperandLength = 19;

    // The compiled formula, or nullopt when `formula` lies outside the subset: digits, the
    // letters A–E in either case (only when `lettersAreSlots`; otherwise letters are names)
    // and + - * / strictly between non-empty operands, within the limits above.
    // An empty formula to parse into; its tables are left unset until then.
    FastFormula() { }

    static std::optional<FastFormula> compile(std::string_view formula, bool lettersAreSlots);
    // The same, in place (a compiled formula is about a kilobyte): false, leaving this object
    // unusable, when `formula` lies outside the subset.
    bool parse(std::string_view formula, bool lettersAreSlots);

    // Bit i is set when letter i (A = 0) occurs.
    std::uint8_t slotMask() const { return m_slotMask; }
    // How many letters from A on the formula may read: one past the last it holds.
    unsigned lettersNeeded() const { return static_cast<unsigned>(std::bit_width(m_slotMask)); }

    // Evaluates the formula with its letters replaced as `slots` says. Returns false, leaving
    // the case to the literal evaluator, when empty letters leave an operand between two
    // operators without any digit, or leave nothing but one operator. Slots of letters that do
    // not occur do not matter.
    bool evaluate(const Slots &slots, FastResult &result) const;
    // The same, for callers that know which slots are empty (bit i: slot i is kEmptySlot).
    bool evaluate(const Slots &slots, std::uint8_t emptyMask, FastResult &result) const;
    // Two evaluations at once (of two formulas, or of one formula twice), each as evaluate()
    // gives it; `okA` and `okB` are its return values. Faster than two calls: the processor
    // overlaps the two chains of roundings.
    static void evaluatePair(const FastFormula &a, const Slots &slotsA, std::uint8_t emptyA, FastResult &resultA,
        bool &okA, const FastFormula &b, const Slots &slotsB, std::uint8_t emptyB, FastResult &resultB, bool &okB);

private:
    enum Op : std::uint8_t { First, Multiply, Divide, Add, Subtract };
    // Only the first m_operandCount operands and the symbols they span are set.
    struct Operand {
        // With every letter filled, the operand's number is base + Σ weight[i] × slot i.
        std::uint64_t base;
        std::uint64_t weight[5];
        std::uint8_t begin; // first symbol
        std::uint8_t length; // symbols
        Op op; // the operator before it
        bool large; // may reach 10^13, where its negation is rounded
        // Its operation's result is a whole number below 10^13 whatever the letters are (a
        // product of short whole numbers, a sum of such): its rounding changes nothing and is
        // left out. For a plus or minus, the operation is the sum it closes.
        bool exact;
    };
    struct Reduction;
    void markExactOperations();
    bool evaluateSparse(const Slots &slots, FastResult &result) const;
    bool evaluateVanished(const std::uint64_t *values, unsigned vanished, FastResult &result) const;
    // An operand's number when every letter it holds is filled (`slots` widened).
    std::uint64_t denseValue(int i, const std::uint64_t (&slots)[5]) const;
    void writeLone(const Slots &slots, FastResult &result) const;

    Operand m_operands[kMaxOperands];
    // 0–9: that digit; 10 + i: letter i.
    std::uint8_t m_symbols[kMaxSymbols];
    int m_operandCount = 0;
    std::uint8_t m_slotMask = 0;
};

// The evaluator's result text of `r` (at most kResultTextCapacity bytes); returns its length.
std::size_t resultTextInto(const FastResult &r, char *out);

// That text without ".", "e", "E", "-" and "+", as the plan codes clean it; returns its length.
std::size_t cleanedResultInto(const FastResult &r, char *out);

// Evaluates a formula text whose letters are already replaced, with the chosen evaluator.
// The fast kind uses the fast path when the text is in its subset and the literal evaluator
// otherwise; the result is the same.
std::string evaluateText(std::string_view text, EvaluatorKind kind);

} // namespace ql::engine::formula
