/*
 * Wraps the qingluan-drawsim server as a ServerProcess. binaryPath takes QL_DRAWSIM or the build
 * tree's copy, available() checks that it is executable, and dataFile names files under draws/ in
 * QL_DATA_DIR or "data".
 */
#pragma once
// Starts the real qingluan-drawsim on a free loopback port and stops it again.

#include "serverprocess.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

class DrawSimProcess : public ServerProcess {
public:
    static std::string binaryPath() { return builtProgram("QL_DRAWSIM", "servers/drawsim/qingluan-drawsim"); }
    static bool available() { return ::access(binaryPath().c_str(), X_OK) == 0; }

    static std::string dataFile(const std::string &name)
    {
        const char *d = std::getenv("QL_DATA_DIR");
        return std::string(d ? d : "data") + "/draws/" + name;
    }

    explicit DrawSimProcess(const std::vector<std::string> &args)
        : ServerProcess(binaryPath(), args)
    {
    }
};
