/*
 * The Windows side starts each child with CREATE_SUSPENDED, so it exists but runs nothing. The
 * program is either this test executable or cmd.exe from the system directory. Handle keeps the
 * whole PROCESS_INFORMATION, so the destructor can terminate the child, wait for it and close both
 * its thread and process handles. goneProcessId starts and ends a cmd.exe child, then returns the
 * id of that finished process.
 */
#include "childprocess.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace {

// A process created suspended: it exists and runs its program, but does nothing.
PROCESS_INFORMATION startSuspended(std::wstring program)
{
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    // The command line is the program path in quotes. CreateProcessW may modify this buffer, so it
    // is passed as a writable string's data.
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
            nullptr, &startup, &process))
        throw std::runtime_error("cannot start a child process");
    return process;
}

std::wstring thisProgram()
{
    std::wstring path(32768, L'\0');
    // The buffer holds 32768 wide characters, the extended path limit. resize to the returned
    // length drops the unused zeros after the path.
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

std::wstring otherProgram()
{
    std::wstring dir(MAX_PATH, L'\0');
    dir.resize(::GetSystemDirectoryW(dir.data(), static_cast<UINT>(dir.size())));
    return dir + L"\\cmd.exe";
}

// Waiting after TerminateProcess makes sure the process has really ended before its handles are
// closed and its id is reported as gone.
void end(const PROCESS_INFORMATION &process)
{
    ::TerminateProcess(process.hProcess, 0);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
}

} // namespace

struct ChildProcess::Handle {
    PROCESS_INFORMATION process {};
};

ChildProcess::ChildProcess(bool other)
    : m_handle(std::make_unique<Handle>())
{
    m_handle->process = startSuspended(other ? otherProgram() : thisProgram());
}

ChildProcess::~ChildProcess()
{
    end(m_handle->process);
}

ql::engine::files::ProcessId ChildProcess::id() const
{
    return m_handle->process.dwProcessId;
}

ql::engine::files::ProcessId goneProcessId()
{
    const PROCESS_INFORMATION process = startSuspended(otherProgram());
    end(process);
    return process.dwProcessId;
}
