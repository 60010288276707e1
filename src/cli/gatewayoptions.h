#pragma once
// The options of the subcommands that talk to a gateway (board, gateway send): its address,
// the keys and the deadline of the whole command.

#include "command.h"

#include "config/programconfig.h"

#include <chrono>
#include <string>

namespace ql::cli {

// --timeout SECONDS (1 to 3600, default 20): the whole command's limit, every request in it
// included.
std::chrono::seconds commandTimeout(const Args &args);

// --url as qingluan.ini's [gateway] url holds it, or the primary script's own address; with
// --key and --response-key.
engine::config::GatewaySettings gatewaySettings(const Args &args);

// --url as the address of a gateway script: one that names a script (a path ending in ".asp")
// is taken as it is, a base address is completed with the primary script's path, as board
// completes it.
std::string gatewayScriptUrl(const Args &args);

inline const char *const kTimeoutHelp
    = "  --timeout S   the whole command's limit in seconds, every request included (1 to 3600,\n"
      "                default 20); when it passes, exit 2 naming the address and the time\n";

} // namespace ql::cli
