// store: writes the embedded default settings store, or lists the records of a store file.

#include "command.h"

#include "files/platformfile.h"
#include "store/settingsstore.h"
#include "store/storeformat.h"

#include <iostream>

namespace ql::cli {
namespace {

using engine::store::SettingsStore;

// "init" writes the default store only when the file is new; "dump" walks every record and prints
// its number and six fields.
int runStore(const std::vector<std::string> &argv)
{
    Args args(argv, {});
    const auto &pos = args.positionals();
    // Exactly two positionals are required: the action and the file.
    if (pos.size() != 2 || (pos[0] != "init" && pos[0] != "dump"))
        throw UsageError("usage: store init FILE | store dump FILE");
    const std::string &file = pos[1];

    if (pos[0] == "init") {
        const auto written = engine::store::writeDefaultStoreIfMissing(engine::files::pathFromUtf8(file));
        if (!written)
            throw UsageError(written.error());
        // An existing file is reported as a usage error, so the run ends with exit code 2 and the
        // file is left as it was.
        if (*written == engine::files::CreateOutcome::AlreadyExists)
            throw UsageError(file + ": file exists, not overwritten");
        return 0;
    }

    SettingsStore store;
    if (auto opened = store.openStore(engine::files::pathFromUtf8(file)); !opened)
        throw UsageError(opened.error());
    std::string out;
    // Walks the records from goFirst through skip until isPastEnd, in the order the file holds
    // them.
    for (store.goFirst(); !store.isPastEnd(); store.skip()) {
        out = std::to_string(store.bookmark());
        // Fields 1 to 6 are escaped so that a TAB or a line break inside a field cannot split the
        // record's line.
        for (int f = 1; f <= 6; ++f)
            out += '\t' + escapeLineText(toUtf8(store.readField(f)));
        out += '\n';
        std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    }
    std::cout.flush();
    return 0;
}

const Registrar reg {{"store",
    "usage: qingluan-cli store init FILE\n"
    "       qingluan-cli store dump FILE\n"
    "init writes the embedded default settings store to FILE; an existing FILE is never overwritten.\n"
    "dump prints one line per record in file order:\n"
    "  NUMBER<TAB>识别<TAB>信息<TAB>备注<TAB>备1<TAB>备2<TAB>备3\n"
    "(a record marked deleted shows its negative number; a backslash, TAB, LF or CR inside a field\n"
    "is written as \\\\, \\t, \\n or \\r).\n",
    runStore}};

} // namespace
} // namespace ql::cli
