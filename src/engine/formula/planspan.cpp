#include "formula/planspan.h"

#include "text/number.h"

namespace ql::engine::formula {
namespace {

// A day holds 120 draws; an issue number of 121 or more belongs to the next day.
void wrapDay(std::string &issue)
{
    const double n = text::textToNumber(issue);
    if (n - 121 >= -text::kTolerance)
        issue = text::format13(n - 120);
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
