#pragma once
// The betting-platform window's record, read anew each time the window opens.

#include "net/remotegateway.h"

#include "dialogs/platformwindow.h"

namespace ql::online {

// The 平台 record's pages; a failure when it cannot be read or has fewer than four parts.
net::Fetched<engine::dialogs::PlatformPages> readPlatformRecord(const net::RemoteGateway &gateway);

} // namespace ql::online
