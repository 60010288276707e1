#include "cipher/shippedtexts.h"

#include "cipher/textcipher.h"

namespace ql::engine::cipher {

static_assert(kProductTitleKey.size() == 20);

std::string productTitle()
{
    return DecodeText(kProductTitleCipher, kProductTitleKey);
}

} // namespace ql::engine::cipher
