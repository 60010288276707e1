#include "searchoptions.h"

#include "planoptions.h"

#include "plans/plankind.h"

namespace ql::cli {

engine::search::SearchSettings searchPanelSettings(const Args &args, const engine::draws::DrawTable &table)
{
    engine::search::SearchSettings s;
    s.kindName = toGbk(args.required("kind"), "--kind");
    if (!engine::plans::kindByName(s.kindName))
        throw UsageError("unknown plan kind " + quotedValue(args.required("kind")));
    s.startIssue = table.resolveStartIssue(toGbk(args.required("start"), "--start"));
    args.required("periods");
    args.required("codes");
    s.periods = *periodsOption(args);
    s.codeCount = *codesOption(args);
    const std::string mask = args.required("positions");
    if (mask.size() != 5 || mask.find_first_not_of("01") != std::string::npos)
        throw UsageError("option --positions needs five characters 1 or 0 for 万千百十个, not " + quotedValue(mask));
    for (std::size_t i = 0; i < 5; ++i)
        s.positions[i] = mask[i] == '1';
    return s;
}

} // namespace ql::cli
