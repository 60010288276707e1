#pragma once
// How an HTTP request failed, for the client and the request layer above it.

namespace ql::net {

enum class HttpFailure { None, BadRequest, Connect, Timeout, Cancelled, TooLarge, Transfer };

} // namespace ql::net
