#pragma once
// Draw files: one draw per line, "ISSUE RESULT" (11-digit issue, result text), oldest first.
// Blank lines are ignored; any other line that is not of that form is an error.

#include "result.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ql::engine::draws {

using DrawLine = std::pair<std::string, std::string>; // issue, result (ASCII)

// `name` names the input in error messages ("FILE:LINE: ...").
Result<std::vector<DrawLine>> parseDrawFile(std::string_view content, std::string_view name);
Result<std::vector<DrawLine>> readDrawFile(const std::string &path);

} // namespace ql::engine::draws
