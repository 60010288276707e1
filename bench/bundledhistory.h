#pragma once
// The bundled Chongqing history (5448 draws) as a draw table, read once per benchmark program.

#include "draws/drawfile.h"
#include "draws/drawtable.h"

#include <stdexcept>
#include <string>

namespace ql::bench {

inline const engine::draws::DrawTable &bundledHistory()
{
    static const engine::draws::DrawTable table = [] {
        auto lines = engine::draws::readDrawFile(std::string(QL_DATA_DIR) + "/draws/cqssc-history.txt");
        if (!lines)
            throw std::runtime_error(lines.error());
        engine::draws::DrawTable t;
        for (const auto &[issue, result] : *lines)
            t.addNewest(issue, result);
        return t;
    }();
    return table;
}

} // namespace ql::bench
