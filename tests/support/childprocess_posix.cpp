/*
 * Gives tests a live child process, and a process id that has already ended. The constructor
 * forks. The child either parks in pause() or, when otherProgram is set, execs /bin/sleep. id()
 * reports the child's pid, and the destructor kills it with SIGKILL and reaps it. goneProcessId
 * forks a child that exits at once, reaps it and returns its pid.
 */
#include "childprocess.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Compares the target of /proc/<pid>/exe with /proc/self/exe. While a forked child has not yet
// exec'd, both name the test program, so this returns true.
bool runsThisProgram(pid_t pid)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == fs::read_symlink("/proc/self/exe", ec);
}

} // namespace

struct ChildProcess::Handle {
    pid_t pid = -1;
};

ChildProcess::ChildProcess(bool otherProgram)
    : m_handle(std::make_unique<Handle>())
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (otherProgram)
            ::execl("/bin/sleep", "sleep", "60", static_cast<char *>(nullptr));
        ::pause();
        ::_exit(0);
    }
    // The wait loop checks every 5 ms, at most 200 times (about one second), and stops as soon as
    // the child's exe link differs.
    m_handle->pid = pid;
    // Give an exec the moment it needs to show as the other program.
    for (int i = 0; otherProgram && i < 200 && runsThisProgram(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

ChildProcess::~ChildProcess()
{
    ::kill(m_handle->pid, SIGKILL);
    ::waitpid(m_handle->pid, nullptr, 0);
}

ql::engine::files::ProcessId ChildProcess::id() const
{
    return static_cast<ql::engine::files::ProcessId>(m_handle->pid);
}

ql::engine::files::ProcessId goneProcessId()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return static_cast<ql::engine::files::ProcessId>(pid);
}
