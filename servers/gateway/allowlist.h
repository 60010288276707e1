#pragma once
// The allow-list: the only statements the gateway runs are the ones the program sends, byte for
// byte as it writes them, with their literals lifted out as values. Nothing of the request's
// text ever reaches the database as SQL; each shape has its own fixed statement with parameters
// (runner.h). The shapes, their templates, paths and kinds are the program's own
// (engine/gateway/statements.h).

#include "gateway/statements.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::gateway {

using Shape = engine::gateway::Shape;

struct Statement {
    Shape shape;
    // The literals in the order they stand: quoted ones with '' read as one quote, numbers as
    // their digits.
    std::vector<std::string> values;
};

// The statement if `sql` (UTF-8) is exactly one of the shapes; nullopt for anything else.
std::optional<Statement> matchStatement(std::string_view sql);

} // namespace ql::gateway
