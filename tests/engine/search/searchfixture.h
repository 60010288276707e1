/*
 * Builds the inputs the search tests share: a draw table cut to the newest draws of the bundled
 * history file, a five-position mask read from a string of ones and zeros, and a SearchSettings
 * filled from those pieces, with the kind name passed through g.
 */
#pragma once
// Small draw tables and settings for the search tests.

#include "planfixture.h"

#include "draws/drawfile.h"
#include "draws/drawtable.h"
#include "search/backtest.h"
#include "text/gbk.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace searchtest {

using plantest::g;

// The newest `last` draws of the bundled Chongqing history.
inline ql::engine::draws::DrawTable chongqing(std::size_t last)
{
    // With QL_DATA_DIR unset the path is relative to the working directory.
    const char *dir = std::getenv("QL_DATA_DIR");
    auto lines = ql::engine::draws::readDrawFile(std::string(dir ? dir : "data") + "/draws/cqssc-history.txt");
    ql::engine::draws::DrawTable t;
    // A file that cannot be read gives an empty table here rather than failing.
    if (!lines)
        return t;
    // For example, 400 lines with last = 361 skip the first 39 lines; a file shorter than last
    // skips none.
    const std::size_t skip = lines->size() > last ? lines->size() - last : 0;
    for (std::size_t i = skip; i < lines->size(); ++i)
        t.addNewest((*lines)[i].first, (*lines)[i].second);
    return t;
}

// Positions from a mask "00001" (万千百十个).
inline ql::engine::plans::Positions positions(const std::string &mask)
{
    ql::engine::plans::Positions p {};
    // Characters past the fifth are ignored, a short mask leaves the later positions false, and
    // any character other than '1' counts as unchecked.
    for (std::size_t i = 0; i < 5 && i < mask.size(); ++i)
        p[i] = mask[i] == '1';
    return p;
}

inline ql::engine::search::SearchSettings settings(const char *kindUtf8, std::string start, const std::string &periods,
    const std::string &codes, const std::string &mask, const std::string &limit = "90")
{
    ql::engine::search::SearchSettings s;
    s.kindName = g(kindUtf8);
    s.startIssue = std::move(start);
    s.periods = periods;
    s.codeCount = codes;
    s.positions = positions(mask);
    s.limit = limit;
    return s;
}

} // namespace searchtest
