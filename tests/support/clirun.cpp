/*
 * Runs the program named by QL_CLI as a child with stdin, stdout and stderr on pipes. One poll
 * loop feeds stdinText without blocking while it collects both outputs, which stops either side
 * from stalling on a full pipe. The function then reaps the child and turns its status into an
 * exit code. dataPath and outputLines are small helpers for building input paths and splitting the
 * captured text.
 */
#include "clirun.h"

#include <sstream>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

CliRun runCli(const std::vector<std::string> &args, const std::string &stdinText)
{
    const char *cli = std::getenv("QL_CLI");
    if (!cli)
        throw std::runtime_error("QL_CLI is not set");
    // A program that ends before reading all its input must fail a test by what it prints, not
    // kill the test program with SIGPIPE on the next write: the write fails with EPIPE instead.
    static const bool pipeSignalIgnored = [] { return signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)pipeSignalIgnored;
    // Each pair is [read end, write end]: in feeds the child's stdin, while out and err carry its
    // outputs back.
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err))
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL); // an ignored signal would stay ignored across exec
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // After dup2 the child keeps only fds 0, 1 and 2. A stray copy of in[1] would keep its own
        // stdin from ever reaching end of file.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(cli));
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(cli, argv.data());
        // An execv failure shows up as exit code 127.
        _exit(127);
    }
    // The parent closes the ends it does not use. Without this, reads on out[0] and err[0] would
    // never see end of file, because the parent would still hold the write ends.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // The write end is non-blocking, so a full pipe gives a short write instead of stalling the
    // loop while the child's own output piles up.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    CliRun r;
    size_t written = 0;
    bool inOpen = true, outOpen = true, errOpen = true;
    // With no input, stdin is closed at once so the child sees end of file straight away.
    if (stdinText.empty()) {
        close(in[1]);
        inOpen = false;
    }
    char buf[65536];
    // The loop runs until both outputs have closed. Stdin may still be open if the child quit
    // early; it is closed after the loop.
    while (outOpen || errOpen) {
        pollfd fds[3];
        int n = 0;
        if (outOpen)
            fds[n++] = {out[0], POLLIN, 0};
        if (errOpen)
            fds[n++] = {err[0], POLLIN, 0};
        if (inOpen)
            fds[n++] = {in[1], POLLOUT, 0};
        // The timeout is 60000 ms, so a full minute with no activity on any pipe counts as hung.
        if (poll(fds, static_cast<nfds_t>(n), 60000) <= 0) {
            kill(pid, SIGKILL); // a hung child fails the test through its exit code below
            break;
        }
        for (int k = 0; k < n; ++k) {
            if (!fds[k].revents)
                continue;
            if (fds[k].fd == in[1]) {
                ssize_t w = write(in[1], stdinText.data() + written, stdinText.size() - written);
                if (w > 0)
                    written += static_cast<size_t>(w);
                // A negative w, for example EPIPE after the child stopped reading, ends feeding
                // just as finishing the input does.
                if (w < 0 || written == stdinText.size()) {
                    close(in[1]);
                    inOpen = false;
                }
                continue;
            }
            ssize_t got = read(fds[k].fd, buf, sizeof buf);
            // 0 means end of file; an error is treated the same way and closes that output.
            if (got <= 0) {
                close(fds[k].fd);
                (fds[k].fd == out[0] ? outOpen : errOpen) = false;
            } else {
                (fds[k].fd == out[0] ? r.out : r.err).append(buf, static_cast<size_t>(got));
            }
        }
    }
    if (inOpen)
        close(in[1]);
    if (outOpen)
        close(out[0]);
    if (errOpen)
        close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal is reported as 128 + signal number. SIGKILL after a timeout
    // therefore gives 137.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

std::string dataPath(const std::string &relative)
{
    const char *d = std::getenv("QL_DATA_DIR");
    // When QL_DATA_DIR is unset, the path is relative: dataPath("a.txt") gives "data/a.txt".
    return std::string(d ? d : "data") + "/" + relative;
}

std::vector<std::string> outputLines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline drops each '\n' and yields no empty last line, so "a\nb\n" gives {"a", "b"}. A '\r'
    // stays in the line.
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}
