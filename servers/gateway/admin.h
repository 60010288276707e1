#pragma once
// The operator's commands on a gateway database: read and change the configuration records,
// list, pin and delete board posts, keep the block list, and copy an SQLite database into
// PostgreSQL. They work on a database while servers run on it (its transactions and the write
// lock keep both sides whole).

#include "text/datetime.h"

#include <ostream>
#include <string>
#include <vector>

namespace ql::gateway {

// `args` are the words after "admin": [--db DB] COMMAND …. Returns the exit code: 0 done, 2
// bad input (one line on `err`), 1 a database that failed.
int adminMain(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

extern const char *const kAdminUsage;

// Values are printed on one line: backslash, tab, CR and LF written as \\ \t \r \n; config set
// reads its VALUE back the same way.
std::string escapeLine(std::string_view text);
std::string unescapeLine(std::string_view text);

} // namespace ql::gateway
