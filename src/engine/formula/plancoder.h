#pragma once
// Plan codes: a formula and one draw result give the digits a plan holds. The draw's digits
// replace the letters A–E, the text is evaluated, the distinct characters of the cleaned
// result become the digit key, the key's characters replace the letters for a second
// evaluation, and the second result, filled up with "5678901234", yields `count` distinct
// digits in ascending order.

#include "formula/evaluatorkind.h"
#include "formula/fastformula.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ql::engine::formula {

class FormulaPrograms;

// The fill text that completes every plan.
inline constexpr std::string_view kCodesFill = "5678901234";

// The plan codes of `formula` for the draw result `draw`, computed step by step with the
// literal evaluator: the reference for PlanCoder. Touches no shared state.
std::string formulaToCodes(std::string_view formula, std::string_view draw, int count);

// The steps of formulaToCodes, shared with PlanCoder's fall-backs.
namespace codesteps {

// `formula` with every A–E (either case) replaced by the 1st to 5th byte of `replacements`,
// in the order A, B, C, D, E; letters beyond its end are replaced by the empty text. The
// formula is scanned character by character (GBK), so a double-byte character is never split.
std::string substituteLetters(std::string_view formula, std::string_view replacements);

// Bit i set when substituteLetters replaces letter i (A = 0) somewhere in `formula`. With
// replacements that are digits, the texts evaluated depend on nothing else of them.
unsigned lettersRead(std::string_view formula);

// The result without its ".", "e", "E", "-" and "+".
std::string cleanResult(std::string_view result);

// The distinct bytes of `text` in the order they first appear.
std::string distinctChars(std::string_view text);

// The codes from the second pass's cleaned result: `cleanedSecond` + the fill text, its first
// `count` distinct characters as numbers (a non-digit counts as 0), sorted ascending and
// written as digits.
std::string finishCodes(std::string_view cleanedSecond, int count);

} // namespace codesteps

// A draw result's digits read once, for callers that compute plans from the same draws many
// times (the formula search). Only a result of five digits is read; any other goes through
// its text.
struct DrawDigits {
    Slots letters {}; // what the letters A–E are replaced by
    bool fiveDigits = false;
    static DrawDigits of(std::string_view draw);
};

// A formula prepared once for many draws: the hot path of the formula search and of plan
// runs. codes() gives byte for byte what formulaToCodes gives. With EvaluatorKind::Fast the
// formula is compiled for the fast path when it is of the search's shape, and as a whole
// (formulaprogram.h) otherwise; each evaluation falls back to the literal evaluator wherever
// neither applies (a letter replaced by a byte that is not a digit, a short key that empties
// an operand of a fast-shaped formula between two operators). With EvaluatorKind::Literal
// every call is formulaToCodes.
//
// Thread safety: a PlanCoder is immutable after make() and keeps no state between calls; its
// const members may be called from several threads at once. A copy costs about a kilobyte
// (the compiled formula lives inline; only the formula text is on the heap).
class PlanCoder {
public:
    static PlanCoder make(std::string formula, EvaluatorKind kind);
    // make() in place, for callers that go through many formulas: this coder's storage is
    // reused (no allocation once its text has grown).
    void remake(std::string_view formula, EvaluatorKind kind);

    std::string codes(std::string_view draw, int count) const;
    // The same, written into `out` (its capacity is reused: no allocation once it has grown).
    void codes(std::string_view draw, int count, std::string &out) const;
    // The digits that codes(draw, count) holds, as a set: bit d for digit d. Codes are digits
    // in ascending order, so the set tells all a plan's test needs (which digits, the smallest,
    // the largest) without writing text.
    unsigned codeSet(std::string_view draw, int count) const;
    // The same for a draw whose digits were read beforehand: `digits` must be DrawDigits::of(draw).
    unsigned codeSet(const DrawDigits &digits, std::string_view draw, int count) const;
    // codeSet for two coders and draws at once: the processor overlaps the two computations.
    static void codeSetPair(const PlanCoder &a, const DrawDigits &digitsA, std::string_view drawA, const PlanCoder &b,
        const DrawDigits &digitsB, std::string_view drawB, int count, unsigned &setA, unsigned &setB);

    const std::string &formula() const { return m_formula; }
    EvaluatorKind kind() const { return m_kind; }
    // True when the formula was compiled for the fast path.
    bool compiled() const { return m_fast.has_value(); }

private:
    // Compiles m_formula for the fast path when the kind asks for it and the formula allows.
    void compile();
    // The codes as a set when the fast path gives them throughout; false otherwise.
    bool fastSet(std::string_view draw, int count, unsigned &set) const;
    bool fastSetFrom(const Slots &slots, std::uint8_t empty, int count, unsigned &set) const;
    std::string slowCodes(std::string_view draw, int count) const;

    PlanCoder(std::string formula, EvaluatorKind kind)
        : m_formula(std::move(formula))
        , m_kind(kind)
    {
    }

    std::string m_formula;
    EvaluatorKind m_kind;
    std::optional<FastFormula> m_fast;
    // Formulas outside the fast shape, compiled whole (shared: copies of a coder are cheap).
    std::shared_ptr<const FormulaPrograms> m_programs;
};

} // namespace ql::engine::formula
