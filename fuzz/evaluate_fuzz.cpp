// libFuzzer target for the formula evaluator: arbitrary bytes must neither crash, hang nor hit
// undefined behaviour, and the fast path and the compiled formulas must agree with the literal
// evaluator wherever they take a text.
//   build-fuzz/fuzz/evaluate_fuzz -max_total_time=600 -timeout=5 -max_len=256

#include "formula/evaluatorkind.h"
#include "formula/fastformula.h"
#include "formula/formulaevaluator.h"
#include "formula/formulaprogram.h"
#include "formula/plancoder.h"
#include "text/number.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace ql::engine::formula;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);

    FormulaEvaluator ev;
    const std::string literal = ev.evaluate(input);
    ev.formatExpression(input);
    TokenList tokens;
    ev.tokenize(input, tokens);
    ev.dumpTokens(tokens);

    if (evaluateText(input, EvaluatorKind::Fast) != literal)
        std::abort();

    // As a plan formula: the first five bytes after a tab are the draw.
    std::string formula = input;
    std::string draw = "12345";
    if (auto tab = input.find('\t'); tab != std::string::npos) {
        formula = input.substr(0, tab);
        draw = input.substr(tab + 1, 5);
    }
    // Compiled whole, with the draw's bytes (digits or not) put in for the letters.
    if (const auto program = FormulaProgram::compile(formula, draw)) {
        Slots slots {};
        for (std::size_t i = 0; i < draw.size(); ++i)
            slots[i] = static_cast<std::int8_t>(draw[i] >= '0' && draw[i] <= '9' ? draw[i] - '0' : 0);
        ProgramResult r;
        program->evaluate(slots, r);
        FormulaEvaluator reference;
        if ((r.isNumber ? ql::engine::text::format13(r.number) : r.text)
            != reference.evaluate(codesteps::substituteLetters(formula, draw)))
            std::abort();
    }
    const int count = static_cast<int>(size % 12);
    const PlanCoder coder = PlanCoder::make(formula, EvaluatorKind::Fast);
    const std::string codes = formulaToCodes(formula, draw, count);
    if (coder.codes(draw, count) != codes)
        std::abort();
    unsigned set = 0;
    for (char c : codes)
        set |= 1u << (c - '0');
    if (coder.codeSet(draw, count) != set)
        std::abort();
    // Paired with a plain formula, as the search computes plans two at a time.
    const PlanCoder other = PlanCoder::make("3A*B5-C2E1/4D+7", EvaluatorKind::Fast);
    unsigned pairSet = 0, otherSet = 0;
    PlanCoder::codeSetPair(
        coder, DrawDigits::of(draw), draw, other, DrawDigits::of("90817"), "90817", count, pairSet, otherSet);
    if (pairSet != set || otherSet != other.codeSet("90817", count))
        std::abort();
    return 0;
}
