/*
 * Implements the platform file layer on Windows with Win32 calls: UTF-8 and UTF-16 path
 * conversion, a check whether a process id may still belong to a writer, system error text, and
 * the create, write, sync and rename steps for new files and the open and read steps for existing
 * ones. Handles are kept as std::intptr_t and cast back with handleOf, with -1 marking none. A new
 * file is created exclusively, written in chunks, flushed and closed, then moved into place with
 * replaceName or takeFreeName. Callers read lastErrorText right after a failing call, so the open
 * path keeps the error code across its cleanup.
 */
#include "files/platformfile.h"

#include "text/unicode.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <string>

namespace ql::engine::files {
namespace {

HANDLE handleOf(std::intptr_t h)
{
    return reinterpret_cast<HANDLE>(h);
}

// The full path of the program a process runs; empty when it cannot be told.
std::wstring programOf(HANDLE process)
{
    // 32768 wide characters covers the longest path Windows allows, so the name fits. `size` goes
    // in as the capacity and comes back as the characters written, without the terminator.
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process, 0, path.data(), &size))
        return {};
    path.resize(size);
    return path;
}

std::wstring lowerCase(std::wstring s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

} // namespace

std::filesystem::path pathFromUtf8(std::string_view utf8)
{
    const std::u16string units = text::utf8ToUtf16(utf8);
    // wchar_t is 16 bits on Windows, so the UTF-16 units copy one to one into the native string.
    return std::filesystem::path(std::wstring(units.begin(), units.end()));
}

std::string utf8FromPath(const std::filesystem::path &path)
{
    const std::wstring &units = path.native();
    return text::utf16ToUtf8(std::u16string(units.begin(), units.end()));
}

ProcessId currentProcessId()
{
    return static_cast<ProcessId>(::GetCurrentProcessId());
}

ProcessId largestProcessId()
{
    // Windows process ids are DWORDs, so any 32-bit value may be one.
    return UINT32_MAX;
}

// Answers false only when the process is known to be gone or known to run an unrelated program.
// When in doubt (access refused, names unknown) it answers true.
bool mayBeLiveWriter(ProcessId id)
{
    if (id == currentProcessId())
        return true;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process)
        return ::GetLastError() != ERROR_INVALID_PARAMETER; // no such process; else one we may not look at
    DWORD exitCode = 0;
    const bool running = ::GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    // The name is taken while the handle is still open, since the query needs it.
    const std::wstring theirs = programOf(process);
    ::CloseHandle(process);
    if (!running)
        return false;
    const std::wstring ours = programOf(::GetCurrentProcess());
    if (theirs.empty() || ours.empty())
        return true;
    if (lowerCase(theirs) == lowerCase(ours))
        return true;
    // A program elsewhere whose lower-cased file name begins with the fixed prefix also counts as
    // a possible writer.
    return lowerCase(std::filesystem::path(theirs).filename().wstring()).rfind(L"qingluan", 0) == 0;
}

std::string lastErrorText()
{
    // Read first, before any other call can replace the code. The message buffer is allocated by
    // the system and freed with LocalFree.
    const DWORD error = ::GetLastError();
    wchar_t *text = nullptr;
    const DWORD length
        = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : L"error " + std::to_wstring(error);
    ::LocalFree(text);
    // Trailing CR, LF and full stop are cut so the text fits inside brackets: "The system cannot
    // find the file specified.\r\n" becomes "The system cannot find the file specified".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
        message.pop_back();
    // The first call measures the UTF-8 length and the second fills the buffer. A failed measure
    // gives 0 and so an empty string.
    const int bytes = ::WideCharToMultiByte(
        CP_UTF8, 0, message.data(), static_cast<int>(message.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    ::WideCharToMultiByte(
        CP_UTF8, 0, message.data(), static_cast<int>(message.size()), utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

void FileHandle::close()
{
    if (m_handle != -1)
        ::CloseHandle(handleOf(m_handle));
    m_handle = -1;
}

NewFile::Outcome NewFile::create(const std::filesystem::path &path)
{
    // CREATE_NEW fails when the name exists, which is reported as Exists. Share mode 0 keeps
    // others out until the handle closes.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Outcome::Exists : Outcome::Failed;
    }
    m_file.reset(reinterpret_cast<std::intptr_t>(h));
    return Outcome::Created;
}

// A new file takes the access rules of its folder, as the file it replaces had; there are no
// permission bits to carry over.
void NewFile::copyPermissionsFrom(const std::filesystem::path &) { }

bool NewFile::write(std::string_view bytes)
{
    const char *p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // WriteFile takes a DWORD count, so each call writes at most 1 GiB. A short write
        // continues from where it stopped.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handleOf(m_file.get()), p, chunk, &written, nullptr))
            return false;
        p += written;
        left -= written;
    }
    return true;
}

bool NewFile::syncAndClose()
{
    // Flushing before closing puts the bytes on disk before a rename can expose the file.
    // release() empties m_file so the handle is not closed twice.
    if (!::FlushFileBuffers(handleOf(m_file.get())))
        return false;
    return ::CloseHandle(handleOf(m_file.release())) != 0;
}

ExistingFile::Outcome ExistingFile::open(const std::filesystem::path &path)
{
    // Drops any handle left from an earlier open.
    close();
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder open too, so that it is told apart as a folder
    // rather than refused as "access denied". Others may go on writing, renaming or removing
    // the file while it is read, as on POSIX.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Outcome::CannotOpen;
    Outcome outcome = Outcome::Opened;
    BY_HANDLE_FILE_INFORMATION info {};
    LARGE_INTEGER size {};
    ::SetLastError(ERROR_SUCCESS);
    // FILE_TYPE_UNKNOWN means both a failure and a real unknown type; the cleared error code tells
    // them apart.
    const DWORD type = ::GetFileType(h);
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != ERROR_SUCCESS)
        outcome = Outcome::CannotTell;
    else if (type != FILE_TYPE_DISK) // a console, printer port, NUL or pipe
        outcome = Outcome::NotRegularFile;
    else if (!::GetFileInformationByHandle(h, &info))
        outcome = Outcome::CannotTell;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        outcome = Outcome::NotRegularFile;
    else if (!::GetFileSizeEx(h, &size))
        outcome = Outcome::CannotTell;
    if (outcome != Outcome::Opened) {
        // CloseHandle may overwrite the error code, so it is saved and restored for lastErrorText.
        const DWORD error = ::GetLastError();
        ::CloseHandle(h);
        ::SetLastError(error);
        return outcome;
    }
    m_file.reset(reinterpret_cast<std::intptr_t>(h));
    // The size at open time is what readWholeFile checks against its limit.
    m_size = static_cast<std::uint64_t>(size.QuadPart);
    return outcome;
}

std::int64_t ExistingFile::read(char *buffer, std::size_t capacity)
{
    // Returns the bytes read, 0 at end of file, or -1 on failure.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(handleOf(m_file.get()), buffer, chunk, &got, nullptr))
        return -1;
    return static_cast<std::int64_t>(got);
}

bool replaceName(const std::filesystem::path &from, const std::filesystem::path &to)
{
    // An existing file at `to` is replaced. MOVEFILE_WRITE_THROUGH makes the call return only once
    // the move is on disk.
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

NewFile::Outcome takeFreeName(const std::filesystem::path &from, const std::filesystem::path &to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing name.
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return NewFile::Outcome::Created;
    const DWORD error = ::GetLastError();
    // Mapped onto NewFile outcomes so that a caller handles a taken name as it does after create.
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? NewFile::Outcome::Exists
                                                                       : NewFile::Outcome::Failed;
}

} // namespace ql::engine::files
