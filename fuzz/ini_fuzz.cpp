// The INI reader on arbitrary texts: reading never fails, a document written out reads back
// with the same sections and values, a value set is the value read, and the program settings
// always come out whole (unknown or broken entries fall back to the defaults).

#include "config/inidocument.h"
#include "config/programconfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace ql::engine::config;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    IniDocument doc = IniDocument::parse(text);
    const std::string written = doc.text();
    // What a program reads of the text survives writing it out. (The bytes need not: reading
    // drops a byte order mark and a line's final CR, which writing does not put back.)
    const IniDocument reread = IniDocument::parse(written);
    if (reread.sections() != doc.sections())
        std::abort();
    for (const std::string &section : doc.sections())
        for (const char *key : {"url", "site", "chart", "class"})
            if (reread.value(section, key) != doc.value(section, key))
                std::abort();
    // A section named by the input's first line, when that is a plain name.
    const std::string_view section = text.substr(0, text.find('\n'));
    const bool plainName = !section.empty() && section.size() < text.size()
        && section.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.")
            == std::string_view::npos;
    if (plainName) {
        doc.setValue(section, "key", "value");
        if (doc.value(section, "key") != std::string("value"))
            std::abort();
        if (IniDocument::parse(doc.text()).value(section, "key") != std::string("value"))
            std::abort();
    }
    (void)configFromText(text);
    return 0;
}
