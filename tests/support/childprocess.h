#pragma once
// Processes for the tests of temporary files' writers (childprocess_posix.cpp,
// childprocess_win32.cpp; the build takes one).

#include "files/platformfile.h"

#include <memory>

// A child process for the life of the object: one that runs this same program, or one that runs
// another (as a process id reused after the writer died).
class ChildProcess {
public:
    explicit ChildProcess(bool otherProgram);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    ql::engine::files::ProcessId id() const;

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

// The id of a process that has come and gone.
ql::engine::files::ProcessId goneProcessId();
