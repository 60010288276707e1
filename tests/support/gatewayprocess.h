#pragma once
// Starts the real qingluan-gateway on a free loopback port with a database of the test's own.

#include "serverprocess.h"

#include <unistd.h>

#include <string>
#include <vector>

class GatewayProcess : public ServerProcess {
public:
    static std::string binaryPath() { return builtProgram("QL_GATEWAY", "servers/gateway/qingluan-gateway"); }
    static bool available() { return ::access(binaryPath().c_str(), X_OK) == 0; }

    GatewayProcess(
        const std::string &database, const std::vector<std::string> &args = {}, const std::string &stderrFile = {})
        : ServerProcess(binaryPath(), withDatabase(database, args), stderrFile)
    {
    }

private:
    static std::vector<std::string> withDatabase(const std::string &database, std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--db", database});
        return args;
    }
};
