// The store reader on arbitrary file contents: opening must refuse or accept without reading
// outside the file, and an accepted store must survive every cursor operation and a round of
// changes. Put TMPDIR on a memory file system (e.g. /dev/shm) to keep the syncs cheap.

#include "cipher/textcipher.h"
#include "store/settingsstore.h"
#include "store/storeformat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path scratchFile()
{
    static const std::filesystem::path p = [] {
        const char *tmp = std::getenv("TMPDIR");
        std::filesystem::path dir = tmp ? tmp : (std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp");
        return dir / ("ql-store-fuzz-" + std::to_string(::getpid()) + ".ini");
    }();
    static const bool cleanup = [] { return std::atexit([] { std::filesystem::remove(p); }) == 0; }();
    (void)cleanup;
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ql::engine::store;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    (void)ql::engine::cipher::DecodeText(bytes, "");

    const auto path = scratchFile();
    if (std::FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    SettingsStore store;
    if (!store.openStore(path))
        return 0;

    std::int32_t last = 0;
    for (store.goFirst(); !store.isPastEnd(); store.skip()) {
        for (int field = 0; field <= 7; ++field)
            (void)store.readField(field);
        last = store.bookmark();
    }
    for (std::int32_t n : {last, last - 1, last + 1, 1, 0, -last})
        (void)store.goTo(n);
    (void)store.readPlanSettings("k");
    (void)store.listFavourites("k");

    // Changes only on small stores, so the fuzzer spends its time on the reader.
    if (size <= 64 * 1024) {
        if (store.append("k", "v", "n", "e")) {
            const std::int32_t added = store.bookmark();
            (void)store.deleteFavourite(added);
        }
        store.goFirst();
        if (!store.isPastEnd()) {
            (void)store.modifyInfoAndNote("i", "n");
            (void)store.markDeleted();
            (void)store.purgeDeleted();
        }
        SettingsStore again;
        if (!again.openStore(path))
            std::abort(); // what the store writes it must read back
    }
    return 0;
}
