/*
 * Returns the first of the engine's shapes, in their listed order, that matches the text, together
 * with its lifted values.
 */
#include "allowlist.h"

namespace ql::gateway {

std::optional<Statement> matchStatement(std::string_view sql)
{
    for (const Shape shape : engine::gateway::allShapes()) {
        if (auto values = engine::gateway::matchShape(shape, sql))
            return Statement {shape, std::move(*values)};
    }
    return std::nullopt;
}

} // namespace ql::gateway
