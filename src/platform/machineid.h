#pragma once
// The hardware values the board's computer identity is made from. Only their salted hash
// (engine/gateway/identity.h) ever leaves the computer.

#include <string>

namespace ql::platform {

struct HardwareIds {
    std::string disk; // the root disk's serial, else the system's machine id; may be empty
    std::string adapter; // the first network adapter's hardware address; may be empty
};

HardwareIds readHardwareIds();

// The computer's identity on the board: the same on every run.
std::string machineIdentity();

} // namespace ql::platform
