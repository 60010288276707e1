#pragma once
// Starts one of our servers on a free loopback port (each reports it on its first stdout line,
// "listening on http://HOST:PORT") and stops it again. Header-only, so the CLI and end-to-end
// tests can use it too.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// In a forked child: becomes the program `argv[0]` with these arguments, or exits with 127.
[[noreturn]] inline void execProgram(std::vector<std::string> argv)
{
    std::vector<char *> pointers;
    for (auto &a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
}

class ServerProcess {
public:
    // Runs `binary --listen 127.0.0.1:0 args…`; its stderr goes to `stderrFile` when one is named.
    ServerProcess(const std::string &binary, const std::vector<std::string> &args, const std::string &stderrFile = {})
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            if (!stderrFile.empty()) {
                const int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (err >= 0)
                    ::dup2(err, 2);
            }
            std::vector<std::string> all {binary, "--listen", "127.0.0.1:0"};
            all.insert(all.end(), args.begin(), args.end());
            execProgram(all);
        }
        ::close(out[1]);
        std::string line;
        char c;
        pollfd fd {out[0], POLLIN, 0};
        while (line.size() < 200 && ::poll(&fd, 1, 10000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(out[0]);
        auto colon = line.rfind(':');
        if (line.rfind("listening on http://", 0) == 0 && colon != std::string::npos)
            m_port = std::atoi(line.c_str() + colon + 1);
    }
    ~ServerProcess() { stop(SIGKILL); }
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    bool started() const { return m_port > 0; }
    int port() const { return m_port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // Sends `sig` and waits (bounded) for the exit; returns the exit code, 128+signal for a
    // kill, -1 when it had to be killed after the wait.
    int stop(int sig = SIGTERM)
    {
        if (m_pid <= 0)
            return -1;
        ::kill(m_pid, sig);
        int status = 0;
        int code = -1;
        for (int i = 0; i < 1000; ++i) {
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (code == -1) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
        return code;
    }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

// A program of the build tree: the environment variable when the test runner sets it, else the
// build folder's copy.
inline std::string builtProgram(const char *variable, const std::string &inBuildDir)
{
    if (const char *p = std::getenv(variable))
        return p;
    const char *build = std::getenv("QL_BUILD_DIR");
    return std::string(build ? build : ".") + "/" + inBuildDir;
}
