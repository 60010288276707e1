#pragma once
// The allow-list: the only statements the gateway runs are the ones the program sends, byte for
// byte as it writes them, with their literals lifted out as values. Nothing of the request's
// text ever reaches SQLite as SQL; each shape has its own fixed statement with parameters.

#include "gateway/statements.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::gateway {

// The shapes and their templates are the program's own (engine/gateway/statements.h).
using Shape = engine::gateway::Shape;

// Which gateway path serves a shape: the primary holds 配置 and 广告, the secondary qqsys.
enum class Path { Primary, Secondary };

// Rows come back for queries (kinds B and D); executes (kind Z) only say whether they ran.
enum class Access { Query, Execute };

struct ShapeInfo {
    Shape shape;
    Path path;
    Access access;
    std::string_view name; // for the log
};
const ShapeInfo &shapeInfo(Shape shape);

struct Statement {
    Shape shape;
    // The literals in the order they stand: quoted ones with '' read as one quote, numbers as
    // their digits.
    std::vector<std::string> values;
};

// The statement if `sql` (UTF-8) is exactly one of the shapes; nullopt for anything else.
std::optional<Statement> matchStatement(std::string_view sql);

} // namespace ql::gateway
