/*
 * Walks a plan through the draw table from a chosen start issue towards the newest draw, which
 * sits at index 0, building the report text, per-draw cells and statistics. The draw just older
 * than the start computes the first plan. Each plan is tested on successive newer draws until it
 * hits or uses up its periods, and the draw that closes it computes the next plan. The last plan,
 * which never closes, becomes the running line. runPlan and walkInputsFor turn a kind and its
 * panel into WalkInputs, and applyCells writes the cells back into the table.
 */
#include "plans/planwalk.h"

#include "formula/plancoder.h"
#include "plans/panelrules.h"
#include "text/gbk.h"
#include "text/number.h"
#include "text/texts.h"

#include <algorithm>
#include <unordered_map>

namespace ql::engine::plans {
namespace {

using text::gbk;

// Every report line ends with this, and reportLines splits on the same separator.
const std::string kCrlf = "\r\n";

struct Texts {
    std::string odd = gbk("单"), even = gbk("双"), big = gbk("大"), small = gbk("小"), kill = gbk("杀"),
                issueSuffix = gbk("期 ["), summaryHead = gbk("第["), summaryOpened = gbk("]开【"),
                summaryPeriods = gbk("】 计划期数："), summaryLines = gbk(" 次数："), summaryRate = gbk(" 准确率：");
};

const Texts &texts()
{
    static const Texts t;
    return t;
}

// A missing or non-digit byte reads as 0, so position 4 of "123" gives 0 and a short result never
// fails.
int digitAt(std::string_view result, std::size_t pos)
{
    if (pos >= result.size())
        return 0;
    char c = result[pos];
    return (c >= '0' && c <= '9') ? c - '0' : 0;
}

std::string last3(std::string_view s)
{
    return std::string(text::lastBytes(s, 3));
}

long long whole(std::string_view s)
{
    return text::textToWhole(s);
}

// The three-digit number after the newest draw's, before the span computation wraps it.
std::string afterNewest(const draws::DrawTable &table)
{
    // The leading zero is lost here: an issue ending "059" gives "60".
    return std::to_string(whole(last3(table.issueAt(0))) + 1);
}

// Line count of the report as the result box splits it: pieces between CRLFs, one empty
// piece after the last CRLF dropped.
long long reportLines(std::string_view report)
{
    // "a\r\nb\r\n" splits into three pieces, the empty last one is dropped, and the count is 2. An
    // empty report counts 0.
    long long pieces = 1;
    std::size_t from = 0;
    std::size_t at;
    while ((at = report.find(kCrlf, from)) != std::string_view::npos) {
        ++pieces;
        from = at + kCrlf.size();
    }
    if (from == report.size())
        --pieces;
    return pieces;
}

} // namespace

PlanRun walkPlan(const draws::DrawTable &table, const WalkInputs &in)
{
    PlanRun run;
    const bool special = isSpecialRule(in.rule);

    std::string label;
    // Special rules, and kinds without a choice text, are labelled by their ticked boxes. With no
    // box ticked the run is refused before any formula work is done.
    if (special || !in.positionLabel) {
        auto ticked = tickedLabel(in.positions);
        if (!ticked) {
            run.status = RunStatus::NoPositionTicked;
            return run;
        }
        label = in.rule == WalkRule::LastThreeSum ? kindInfo(PlanKind::LastThreeSum).name : *ticked;
    } else {
        label = *in.positionLabel;
    }
    if (in.rule == WalkRule::NoneIn)
        label += texts().kill;

    // Below 1 (and non-numbers, which read as 0) a plan could never close on a miss; one period
    // is the nearest meaningful plan.
    const long long periods = std::max<long long>(1, whole(in.periods));
    const std::string periodsText = std::to_string(periods);
    // A negative code count is treated as 0, and planCannotMiss below sees that same value.
    const int count = std::max(0, in.codeCount);
    const auto coder = formula::PlanCoder::make(in.formula, in.evaluator);
    // Off the fast path a formula may take milliseconds per draw (a long one far more), while
    // its codes depend only on the draw's digits at the letters it reads, which repeat across
    // a history: each such combination is computed once.
    const unsigned lettersRead = formula::codesteps::lettersRead(in.formula);
    std::unordered_map<std::string, std::string> codesByLetters;
    std::string letterKey;
    // The cache key holds one byte per letter read, in letter order: the draw's digit, or '-' past
    // its end. A formula reading letters 0 and 2 of draw "38105" gives the key "31". Any other
    // byte skips the cache altogether.
    auto computeCodes = [&](std::string_view draw) -> std::string {
        if (coder.compiled())
            return coder.codes(draw, count);
        letterKey.clear();
        for (std::size_t i = 0; i < 5; ++i) {
            if ((lettersRead >> i & 1u) == 0)
                continue;
            if (i >= draw.size()) {
                letterKey += '-'; // replaced by nothing
            } else if (draw[i] >= '0' && draw[i] <= '9') {
                letterKey += draw[i];
            } else {
                return coder.codes(draw, count); // other bytes may be read again as letters
            }
        }
        // try_emplace inserts an empty entry only for a new key, so the codes are computed only
        // when added is true.
        auto [it, added] = codesByLetters.try_emplace(letterKey);
        if (added)
            it->second = coder.codes(draw, count);
        return it->second;
    };
    FirstPassWatch firstPass(in.formula);
    // Every plan goes through this lambda, so the first-pass watch sees each draw a plan is
    // computed from.
    auto codesOf = [&](std::string_view draw) -> std::string {
        firstPass.see(draw);
        return computeCodes(draw);
    };
    const int tested = static_cast<int>(std::count(in.positions.begin(), in.positions.end(), true));
    // Special rules decide on one digit or one sum, whatever boxes are ticked, so the chance is
    // computed with one tested position.
    StatisticsBuilder stats(in.rule, special ? 1 : tested, periods);

    const std::string head = in.signature + label + in.leftSymbol;

    formula::PlanSpan span;
    long long s = table.indexOfIssue(in.startIssue);
    std::string_view firstDraw;
    // An issue the table lacks gives -1. The first plan then comes from the newest draw, the loop
    // never runs, and only the running line is written.
    if (s >= 0 && static_cast<std::size_t>(s) + 1 >= table.drawCount()) {
        // The oldest draw held has no draw before it to compute a plan from: it gives the first
        // plan itself and the walk starts at the next newer draw, as if that had been picked.
        firstDraw = table.resultAt(s);
        --s;
        // With a single draw in the table, s becomes -1 and the open span starts after the newest
        // issue.
        span.startIssue = s >= 0 ? last3(table.issueAt(s)) : afterNewest(table);
    } else {
        firstDraw = table.resultAt(s + 1);
        span.startIssue = last3(in.startIssue);
    }
    formula::computePlanSpan(span, periodsText);

    std::string digits = codesOf(firstDraw);
    // digits keeps the raw codes for the statistics, and plan is the text shown, which is 单/双 or
    // 大/小 under those rules.
    std::string plan = special ? planText(in.rule, digits) : digits;

    // One line at most per tested draw plus the running line: reserving it keeps long
    // histories from copying the report over and over while it grows.
    const std::size_t lineBound = head.size() + in.rightSymbol.size() + plan.size() + 64
        + std::max({in.hitMark.size(), in.missMark.size(), in.runningMark.size()});
    std::string report;
    // s + 1 tested draws give at most s + 1 lines, plus one for the running line.
    report.reserve((s >= 0 ? static_cast<std::size_t>(s) + 2 : 1) * lineBound);
    run.cells.reserve(s >= 0 ? static_cast<std::size_t>(s + 1) : 0);
    long long c = s;
    while (c >= 0) {
        // A stop throws away the partial report and returns a fresh run whose only content is the
        // Stopped status.
        if (in.stop && in.stop->load(std::memory_order_relaxed)) {
            PlanRun stopped;
            stopped.status = RunStatus::Stopped;
            return stopped;
        }
        report += span.startIssue;
        report += '-';
        report += span.endIssue;
        report += '|';
        bool decided = false;
        // n counts the draws the current plan has met, and each one adds a cell whether it closes
        // the plan or not. With 3 periods and three misses, the line shows the miss mark and [3].
        // If the draws run out first, decided stays false and this plan becomes the running line.
        for (long long n = 1;; ++n) {
            const std::string &r = table.resultAt(c);
            const bool hit = isHit(in.rule, r, in.positions, plan);
            run.cells.push_back({static_cast<std::size_t>(c), plan, hit});
            if (hit || n == periods) {
                report += head;
                report += plan;
                report += in.rightSymbol;
                report += last3(table.issueAt(c));
                report += texts().issueSuffix;
                report += r;
                report += "] ";
                report += hit ? in.hitMark : in.missMark;
                report += " [";
                report += std::to_string(n);
                report += ']';
                report += kCrlf;
                // The closed plan's digits go to the statistics before they are replaced by the
                // codes computed from the closing draw.
                stats.decided(digits, hit);
                digits = codesOf(r);
                plan = special ? planText(in.rule, digits) : digits;
                (hit ? run.hits : run.misses) += 1;
                --c;
                decided = true;
                break;
            }
            if (--c < 0)
                break;
        }
        if (!decided)
            break;
        // The next plan's span starts at the draw after the closing one, or after the newest issue
        // once every draw is used.
        span.startIssue = c >= 0 ? last3(table.issueAt(c)) : afterNewest(table);
        formula::computePlanSpan(span, periodsText);
    }

    const long long h = nextPeriod(table.issueAt(0), span.startIssue);

    // When the loop ends on an undecided plan, the report already ends with that span's
    // "start-end|", so it is not written twice.
    if (report.empty() || report.back() != '|')
        report += span.startIssue + "-" + span.endIssue + "|";
    report += head + plan + in.rightSymbol + in.runningMark + " [" + std::to_string(h) + "] " + kCrlf;

    const Texts &t = texts();
    // The period count shown is s + 1, the number of draws from the start issue to the newest.
    std::string summary = t.summaryHead + last3(table.issueAt(0)) + t.summaryOpened + table.resultAt(0)
        + t.summaryPeriods + std::to_string(s + 1) + t.summaryLines + std::to_string(reportLines(report))
        + t.summaryRate + accuracyText(run.hits, run.misses) + "%";
    // The open plan's digits matter only when no plan was decided.
    run.statistics = stats.finish(digits);
    run.statistics.formulaReadsDraws = readsDrawLetters(in.formula);
    run.statistics.formulaEvaluates = firstPass.evaluates();
    run.statistics.cannotMiss = planCannotMiss(in.rule, count);
    // Figures that mean nothing say so on the report's first line, which goes wherever the
    // report goes (the chat windows too).
    const std::vector<std::string> warnings = figureWarnings(run.statistics);
    for (std::size_t i = 0; i < warnings.size(); ++i)
        run.text += (i > 0 ? gbk("；") : std::string()) + warnings[i];
    if (!warnings.empty())
        run.text += kCrlf;
    const std::size_t warningLines = warnings.empty() ? 0 : 1;
    // This is the zero-based line index in run.text. The warning line, if any, pushes every report
    // line down by one, so a three-line report under warnings puts the running line at index 3.
    run.runningLine = warningLines + static_cast<std::size_t>(reportLines(report) - 1);
    run.summaryLine = run.runningLine + 2; // after the blank line
    run.text += report;
    run.text += kCrlf;
    run.text += summary;
    run.text += kCrlf;
    run.text += kCrlf;
    // The note follows the summary after one blank line.
    run.text += in.note;
    run.openPlan = plan;
    return run;
}

// Newest "050" and start "049" give 50 − 49 + 1 = 2, then 3. Issues wrap at 120, so newest "002"
// and start "118" give −115, then 5, then 6.
long long nextPeriod(std::string_view newestIssue, std::string_view startIssue)
{
    long long h = whole(last3(newestIssue)) - whole(startIssue) + 1;
    if (h < 0)
        h += 120;
    h += 1;
    if (h > 120)
        h -= 120;
    return h;
}

// 单双 reads the plan's last digit and 大小 its first, so "381" gives 单 and 小. Empty digits give 双 and
// 小.
std::string planText(WalkRule rule, std::string_view digits)
{
    switch (rule) {
    case WalkRule::OddEven:
        return (!digits.empty() && digitAt(digits, digits.size() - 1) % 2 == 1) ? texts().odd : texts().even;
    case WalkRule::BigSmall:
        return (!digits.empty() && digitAt(digits, 0) > 4) ? texts().big : texts().small;
    default:
        return std::string(digits);
    }
}

// The highest ticked box is the first one set from 万. With none ticked, pos reaches 5 and reads as
// 0, giving 双 or 小. The sum ignores the boxes: "38105" gives 1 + 0 + 5 = 6, so "6".
std::string drawValue(WalkRule rule, std::string_view result, const Positions &positions)
{
    switch (rule) {
    case WalkRule::OddEven:
    case WalkRule::BigSmall: {
        std::size_t pos = 0;
        while (pos < 5 && !positions[pos])
            ++pos;
        const int d = digitAt(result, pos);
        if (rule == WalkRule::OddEven)
            return d % 2 == 1 ? texts().odd : texts().even;
        return d > 4 ? texts().big : texts().small;
    }
    case WalkRule::LastThreeSum: {
        const int sum = digitAt(result, 2) + digitAt(result, 3) + digitAt(result, 4);
        return std::string(1, static_cast<char>('0' + sum % 10));
    }
    default:
        return {};
    }
}

// Plan and draw are compared byte by byte. With no box ticked, a non-empty all-in plan hits, an
// any-in plan misses and a none-in plan hits. The special rules hit when the draw's value text
// occurs in the plan, so a draw value of "6" hits the plan "3670".
bool isHit(WalkRule rule, std::string_view result, const Positions &positions, std::string_view plan)
{
    // A tested position beyond the end of a short result holds no digit: it is in no plan.
    auto inPlan
        = [&](std::size_t pos) { return pos < result.size() && plan.find(result[pos]) != std::string_view::npos; };
    switch (rule) {
    case WalkRule::AllIn:
        if (plan.empty())
            return false;
        for (std::size_t i = 0; i < 5; ++i)
            if (positions[i] && !inPlan(i))
                return false;
        return true;
    case WalkRule::AnyIn:
        for (std::size_t i = 0; i < 5; ++i)
            if (positions[i] && inPlan(i))
                return true;
        return false;
    case WalkRule::NoneIn:
        for (std::size_t i = 0; i < 5; ++i)
            if (positions[i] && inPlan(i))
                return false;
        return true;
    case WalkRule::OddEven:
    case WalkRule::BigSmall:
    case WalkRule::LastThreeSum:
        return plan.find(drawValue(rule, result, positions)) != std::string_view::npos;
    }
    return false;
}

std::string accuracyText(int hits, int misses)
{
    // With nothing decided the text is "0". Two hits and one miss give 66.666…, which prints as
    // "66.67".
    if (hits + misses <= 0)
        return "0";
    return percentText(static_cast<double>(hits) / (hits + misses) * 100.0);
}

WalkInputs walkInputsFor(
    PlanKind kind, std::string_view startIssue, const store::PlanSettings &panel, formula::EvaluatorKind evaluator)
{
    const PlanKindInfo &info = kindInfo(kind);
    WalkInputs in;
    in.startIssue = std::string(startIssue);
    in.periods = panel.periods;
    in.codeCount = effectiveCodeCount(kind, panel.codeCount);
    in.formula = panel.formula;
    in.rule = info.rule;
    // Tab-2 kinds take their positions from the mask and leave positionLabel empty, so walkPlan
    // labels them by the ticked boxes. On tabs 0 and 1 the one choice text gives both the
    // positions and the label.
    if (info.tab == 2) {
        in.positions = maskToPositions(panel.position);
    } else {
        in.positions = testedPositions(kind, panel.position);
        in.positionLabel = panel.position;
    }
    in.signature = panel.signature;
    in.leftSymbol = panel.leftSymbol;
    in.rightSymbol = panel.rightSymbol;
    in.hitMark = panel.hitMark;
    in.missMark = panel.missMark;
    in.runningMark = panel.runningMark;
    in.note = panel.note;
    in.evaluator = evaluator;
    return in;
}

PlanRun runPlan(const draws::DrawTable &table, PlanKind kind, std::string_view startIssue,
    const store::PlanSettings &panel, formula::EvaluatorKind evaluator, const std::atomic<bool> *stop)
{
    // An empty start issue is refused before any inputs are built. stop may be null, since
    // walkPlan checks it before every use.
    if (startIssue.empty()) {
        PlanRun refused;
        refused.status = RunStatus::NoStartIssue;
        return refused;
    }
    WalkInputs in = walkInputsFor(kind, startIssue, panel, evaluator);
    in.stop = stop;
    return walkPlan(table, in);
}

void applyCells(draws::DrawTable &table, const std::vector<PlanCell> &cells)
{
    // Each cell writes its plan text and verdict to the draw it was tested on, and draws with no
    // cell keep what they held.
    for (const PlanCell &cell : cells) {
        table.setPlanCell(cell.index, cell.planText);
        table.setVerdict(cell.index, cell.hit);
    }
}

} // namespace ql::engine::plans
