#include "cipher/shippedtexts.h"

#include "cipher/textcipher.h"

namespace ql::engine::cipher {

static_assert(kProductTitleKey.size() == 20);
static_assert(kChartFooterKey.size() == 16);

std::string productTitle()
{
    return DecodeText(kProductTitleCipher, kProductTitleKey);
}

std::string chartFooter()
{
    return DecodeText(kChartFooterCipher, kChartFooterKey);
}

} // namespace ql::engine::cipher
