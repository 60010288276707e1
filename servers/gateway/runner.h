#pragma once
// Runs an allowed statement: each shape has a fixed SQL text of ours with the statement's
// literals bound as parameters, and the writes go through the board rules first.

#include "allowlist.h"
#include "database.h"

#include "text/datetime.h"

#include <string>
#include <string_view>
#include <vector>

namespace ql::gateway {

// No answer grows past this many rows, whatever a statement asks for.
inline constexpr std::size_t kMaxAnswerRows = 500;

struct RunContext {
    std::string_view client; // the caller's address as the server sees it
    engine::text::DateTime now;
};

struct Outcome {
    int refusal = 0; // 0 when it ran; -4 refused by a board rule; -5 database error
    std::vector<sql::Row> rows; // for queries
    std::string note; // the rule that refused, or the database's message, for the log
};

Outcome runStatement(sql::Connection &db, const Statement &statement, const RunContext &context);

} // namespace ql::gateway
