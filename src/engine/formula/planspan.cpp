#include "formula/planspan.h"

#include "text/number.h"

#include <cmath>

namespace ql::engine::formula {
namespace {

// A day holds 120 draws; an issue number of 121 or more belongs to a later day. A plan of more
// than 120 periods ends days later, so the end wraps as often as it takes.
void wrapDay(std::string &issue)
{
    double n = text::textToNumber(issue);
    if (!(n - 121 >= -text::kTolerance))
        return;
    // Whole days at once: a huge periods value must not loop once per day.
    const double days = !std::isfinite(n) ? 1 : std::floor((n - 121 + text::kTolerance) / 120) + 1;
    n -= days * 120;
    issue = text::format13(n);
}

void padToThree(std::string &issue)
{
    if (issue.size() == 2)
        issue.insert(0, "0");
    else if (issue.size() == 1)
        issue.insert(0, "00");
}

} // namespace

void computePlanSpan(PlanSpan &span, std::string_view periods)
{
    wrapDay(span.startIssue);
    span.endIssue = text::format13(text::textToNumber(span.startIssue) + text::textToNumber(periods) - 1);
    wrapDay(span.endIssue);
    padToThree(span.endIssue);
    padToThree(span.startIssue);
}

} // namespace ql::engine::formula
