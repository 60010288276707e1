// cipher: the text cipher of board posts and shipped texts, one text per line.

#include "command.h"

#include "cipher/textcipher.h"

namespace ql::cli {
namespace {

// Decodes or encodes stdin line by line with the text cipher, after converting the key to GBK
// bytes. decode escapes backslash, TAB, LF and CR in each plain text so that it stays on one
// output line. encode unescapes its input the same way before encoding, so decode's output fed
// back to encode gives the same plain texts. --salt is accepted only with encode and must lie in
// 1000 to 9999. Without it, the two-argument EncodeText is used.
int runCipher(const std::vector<std::string> &argv)
{
    Args args(argv, {"key", "salt"});
    const auto &pos = args.positionals();
    if (pos.size() != 1 || (pos[0] != "decode" && pos[0] != "encode"))
        throw UsageError("usage: cipher decode|encode [--key K]");
    const std::string key = toGbk(args.option("key").value_or(std::string()), "--key");
    if (pos[0] == "decode") {
        // decode has no use for a salt, so a given --salt is refused rather than ignored.
        if (args.option("salt"))
            throw UsageError("--salt applies to encode only");
        forEachInputLine([&](const std::string &line, std::size_t) {
            return escapeLineText(engine::cipher::DecodeText(line, key));
        });
        return 0;
    }
    std::optional<long long> salt;
    if (args.option("salt")) {
        salt = args.whole("salt", 0);
        if (*salt < 1000 || *salt > 9999)
            throw UsageError("--salt must lie between 1000 and 9999");
    }
    forEachInputLine([&](const std::string &line, std::size_t) {
        const std::string plain = unescapeLineText(line);
        return salt ? engine::cipher::EncodeText(plain, key, static_cast<int>(*salt))
                    : engine::cipher::EncodeText(plain, key);
    });
    return 0;
}

const Registrar reg {{"cipher",
    "usage: qingluan-cli cipher decode [--key K] < CIPHERTEXTS\n"
    "       qingluan-cli cipher encode [--key K] [--salt N] < TEXTS\n"
    "Decodes or encodes one text per line with the text cipher. The key is taken as GBK bytes;\n"
    "without --key it is empty (as for board posts). encode draws a random salt unless --salt\n"
    "(1000-9999) fixes it. Decoded texts write a backslash, TAB, LF or CR as \\\\, \\t, \\n or \\r,\n"
    "and encode reads those sequences back.\n",
    runCipher}};

} // namespace
} // namespace ql::cli
