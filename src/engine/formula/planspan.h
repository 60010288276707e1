#pragma once
// The issue range a plan covers, in day sequence numbers ("001" to "120").

#include <string>
#include <string_view>

namespace ql::engine::formula {

// Owned by each plan run and each back-test: the caller sets startIssue, calls
// computePlanSpan and reads both.
struct PlanSpan {
    std::string startIssue;
    std::string endIssue;
};

// Wraps startIssue past 120 back into the day (as many days as it takes), sets endIssue to the last of `periods`
// draws from it (wrapped the same way) and pads both to three characters. Texts are read with
// the text→number rule; numbers are written with 13 significant digits.
void computePlanSpan(PlanSpan &span, std::string_view periods);

} // namespace ql::engine::formula
