#pragma once
// Runs the real qingluan-cli (path in QL_CLI) with arguments and stdin; captures everything.

#include <string>
#include <vector>

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

CliRun runCli(const std::vector<std::string> &args, const std::string &stdinText = std::string());

// Path of a bundled data file (QL_DATA_DIR).
std::string dataPath(const std::string &relative);

// The lines of an output, without their line ends.
std::vector<std::string> outputLines(const std::string &text);
