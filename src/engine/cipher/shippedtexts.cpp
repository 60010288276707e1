/*
 * Decodes each shipped cipher text with its own key on every call; the static_asserts tie the key
 * lengths, and the trailer's cipher length, to fixed sizes.
 */
#include "cipher/shippedtexts.h"

#include "cipher/textcipher.h"

namespace ql::engine::cipher {

static_assert(kProductTitleKey.size() == 20);
static_assert(kChartFooterKey.size() == 16);
static_assert(kChatTrailerKey.size() == 4);
static_assert(kChatTrailerCipher.size() == 116);

std::string productTitle()
{
    return DecodeText(kProductTitleCipher, kProductTitleKey);
}

std::string chartFooter()
{
    return DecodeText(kChartFooterCipher, kChartFooterKey);
}

std::string chatTrailer()
{
    return DecodeText(kChatTrailerCipher, kChatTrailerKey);
}

} // namespace ql::engine::cipher
