#pragma once
// Draw files: one draw per line, "ISSUE RESULT" (11-digit issue, result text), oldest first.
// Blank lines are ignored; any other line that is not of that form is an error. Messages show
// the file name and the offending text through text::printableText.

#include "result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ql::engine::draws {

using DrawLine = std::pair<std::string, std::string>; // issue, result (ASCII)

// How much a draw file must prove. Form: the line shape only, as the bundled histories and the
// draw stand-in need it. Strict, for a file someone hands the command line: besides the shape,
// every result is exactly five ASCII digits and every issue is greater than the one before
// (oldest first, none twice). The draw table itself takes whatever the sources deliver; this
// is only about files that claim to be clean histories.
enum class DrawFileCheck { Form, Strict };

// `name` names the input in error messages ("FILE:LINE: ...").
Result<std::vector<DrawLine>> parseDrawFile(
    std::string_view content, std::string_view name, DrawFileCheck check = DrawFileCheck::Form);
// Decades of draws of every lottery we read fit many times over; anything larger is no draw
// file.
inline constexpr std::uint64_t kMaxDrawFileBytes = 64u << 20;

// Only a regular file of at most kMaxDrawFileBytes is read. `path` is UTF-8 (as the command
// line and the settings hold it).
Result<std::vector<DrawLine>> readDrawFile(const std::string &path, DrawFileCheck check = DrawFileCheck::Form);

} // namespace ql::engine::draws
