// The Windows side of FileSystem: wide-character calls, so every name the file
// system holds can be handed over, whatever the user's code page.
#include "../FileSystem.h"

#include "WindowsApi.h"
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace FileSystem
{
namespace
{
// Wide-character form of the full path, as the W calls below take it.
std::wstring NativePath (const juce::File& file)
{
    return file.getFullPathName().toWideCharPointer();
}

bool IsMissing (DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

/** The attributes of an entry itself (a link is not followed); nothing when it is missing. */
std::optional<DWORD> AttributesOf (const std::wstring& path, DWORD& error)
{
    // INVALID_FILE_ATTRIBUTES marks a failure; the error is kept so the caller can tell a missing
    // entry from other failures with IsMissing.
    const auto attributes = ::GetFileAttributesW (path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
    {
        error = ::GetLastError();
        return std::nullopt;
    }
    return attributes;
}

/** A regular file: not a folder, not a link, not a device. */
bool IsRegularFile (DWORD attributes)
{
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

/** Closes a handle when it goes. */
struct Handle
{
    explicit Handle (HANDLE toOwn) noexcept
        : handle (toOwn)
    {
    }
    ~Handle()
    {
        if (IsValid())
            ::CloseHandle (handle);
    }
    Handle (const Handle&) = delete;
    Handle& operator= (const Handle&) = delete;

    bool IsValid() const { return handle != INVALID_HANDLE_VALUE; }

    HANDLE handle;
};

Handle OpenForQuery (const std::wstring& path)
{
    // Access 0 asks for metadata only, and full sharing lets the open succeed while others hold
    // the file. FILE_FLAG_BACKUP_SEMANTICS lets folders open too. Links are followed, since no
    // reparse flag is given.
    return Handle (::CreateFileW (path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool SameFile (const std::wstring& first, const std::wstring& second)
{
    const auto a = OpenForQuery (first);
    const auto b = OpenForQuery (second);
    BY_HANDLE_FILE_INFORMATION infoA {}, infoB {};
    // Volume serial plus file index identify one file, so two paths that differ in case or run
    // through a link compare equal; a path that cannot be opened never matches.
    return a.IsValid() && b.IsValid()
           && ::GetFileInformationByHandle (a.handle, &infoA) && ::GetFileInformationByHandle (b.handle, &infoB)
           && infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber
           && infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
}
Outcome Failure (DWORD error)
{
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the cast pointer; LocalFree releases it.
    const auto length = ::FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr,
                                          error,
                                          0,
                                          reinterpret_cast<wchar_t*> (&text),
                                          0,
                                          nullptr);
    auto reason = length > 0 ? juce::String (text, (size_t) length).trim() : "system error " + juce::String ((int) error);
    ::LocalFree (text);
    return { Result::failed, reason };
}

bool WriteAll (HANDLE file, const char* data, size_t size)
{
    while (size > 0)
    {
        // WriteFile takes a DWORD count, so writes go in chunks of at most 1 GiB: 3 GiB takes
        // three calls. A write that moves no byte counts as failure, so the loop cannot spin.
        const auto chunk = (DWORD) std::min<size_t> (size, 1 << 30);
        DWORD written = 0;
        if (! ::WriteFile (file, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}
} // namespace

std::vector<Entry> ReadFolder (const juce::File& folder)
{
    std::vector<Entry> entries;
    WIN32_FIND_DATAW found {};
    // The pattern folder\* lists every entry; a missing or unreadable folder gives an empty list,
    // the same as an empty folder.
    const auto search = NativePath (folder) + L"\\*";
    const auto handle = ::FindFirstFileW (search.c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE)
        return entries;

    do
    {
        const std::wstring name (found.cFileName);
        if (name == L"." || name == L"..")
            continue;
        entries.push_back ({ juce::String (name.c_str()), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 });
    } while (::FindNextFileW (handle, &found));

    ::FindClose (handle);
    return entries;
}

Result RenameNoReplace (const juce::File& from, const juce::File& to)
{
    // Without MOVEFILE_REPLACE_EXISTING the system refuses any taken name in the same step;
    // only an entry moved onto its own name would count as done (a change of case is a rename).
    const auto source = NativePath (from);
    // The full path strings are compared exactly, so a change of case alone goes on to
    // MoveFileExW.
    if (from.getFullPathName() == to.getFullPathName())
        return from.exists() ? Result::exists : Result::missing;

    if (::MoveFileExW (source.c_str(), NativePath (to).c_str(), 0))
        return Result::done;

    const auto error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return Result::exists;

    DWORD sourceError = 0;
    // A not-found error may concern the target's folder. Missing is reported only when the source
    // itself is gone, so a move into an absent folder gives failed.
    if (IsMissing (error) && ! AttributesOf (source, sourceError) && IsMissing (sourceError))
        return Result::missing;
    return Result::failed;
}

Result DeleteRegularFile (const juce::File& file)
{
    const auto path = NativePath (file);
    DWORD error = 0;
    const auto attributes = AttributesOf (path, error);
    if (! attributes)
        return IsMissing (error) ? Result::missing : Result::failed;
    // Folders, links and devices are refused as notAFile, so a link is never removed by this call.
    if (! IsRegularFile (*attributes))
        return Result::notAFile;
    return ::DeleteFileW (path.c_str()) ? Result::done : Result::failed;
}

Result CopyFileReplacing (const juce::File& source, const juce::File& target)
{
    const auto sourcePath = NativePath (source);
    DWORD error = 0;
    const auto sourceAttributes = AttributesOf (sourcePath, error);
    if (! sourceAttributes)
        return IsMissing (error) ? Result::missing : Result::failed;
    if (! IsRegularFile (*sourceAttributes))
        return Result::notAFile;

    const auto targetPath = NativePath (target);
    // An absent target is fine. An existing one must be a regular file and must not be the source
    // itself, checked by identity rather than by path.
    if (const auto targetAttributes = AttributesOf (targetPath, error))
    {
        if (! IsRegularFile (*targetAttributes))
            return Result::notAFile;
        if (SameFile (sourcePath, targetPath))
            return Result::sameFile;
    }

    // The temporary file lies beside the target, so the final move stays on one volume and
    // replaces the target in one step.
    wchar_t temporary[MAX_PATH + 1] = {};
    // With 0 as the unique number, the system picks a free name with the kwd prefix and creates an
    // empty file under it.
    if (::GetTempFileNameW (NativePath (target.getParentDirectory()).c_str(), L"kwd", 0, temporary) == 0)
        return Result::failed;

    // CopyFileW overwrites that empty file (FALSE allows it), then the move replaces the target in
    // one step; on any failure the temporary file is deleted.
    const bool written = ::CopyFileW (sourcePath.c_str(), temporary, FALSE)
                         && ::MoveFileExW (temporary, targetPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (! written)
    {
        ::DeleteFileW (temporary);
        return Result::failed;
    }
    return Result::done;
}

Outcome ReplaceContent (const juce::File& file, const void* data, size_t sizeBytes)
{
    if (file == juce::File())
        return { Result::failed, "no file name" };

    auto target = file;
    DWORD error = 0;
    auto attributes = AttributesOf (NativePath (target), error);
    // A reparse point that is not a folder counts as a link to a file.
    if (attributes && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    {
        // A link: the file it leads to is rewritten, so the link stays a link.
        const auto resolved = ResolveExisting (file);
        // ResolveExisting gives nothing when the link cannot be opened, and an empty File when its
        // final path cannot be read; both count as missing.
        if (! resolved || *resolved == juce::File())
            return { Result::missing, "the link leads to no file" };
        target = *resolved;
        attributes = AttributesOf (NativePath (target), error);
    }
    // When no attributes could be read the write goes on, so a target that does not exist yet is
    // created.
    if (attributes && ! IsRegularFile (*attributes))
        return { Result::notAFile, "it is not a regular file" };

    // The temporary file lies beside the target, so the final move stays on one volume and
    // replaces the target in one step, only once every byte is on the disk.
    wchar_t temporary[MAX_PATH + 1] = {};
    if (::GetTempFileNameW (NativePath (target.getParentDirectory()).c_str(), L"kwd", 0, temporary) == 0)
        return Failure (::GetLastError());

    // No sharing while the temporary file is written; CREATE_ALWAYS starts it empty.
    Handle out (::CreateFileW (temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    bool written = out.IsValid() && WriteAll (out.handle, static_cast<const char*> (data), sizeBytes) && ::FlushFileBuffers (out.handle);
    // The error is read at once, before CloseHandle below can overwrite it.
    error = ::GetLastError();
    // The handle is taken out of Handle so its destructor does not close it twice; a failed close
    // also fails the write.
    if (out.IsValid())
        written = ::CloseHandle (std::exchange (out.handle, INVALID_HANDLE_VALUE)) && written;
    if (written && ! ::MoveFileExW (temporary, NativePath (target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
        written = false;
        error = ::GetLastError();
    }
    if (! written)
    {
        ::DeleteFileW (temporary);
        return Failure (error);
    }
    return { Result::done, {} };
}

Result CreateFolder (const juce::File& folder)
{
    if (::CreateDirectoryW (NativePath (folder).c_str(), nullptr))
        return Result::done;
    // A folder that already exists gives exists; any other error, a missing parent folder among
    // them, gives failed.
    return ::GetLastError() == ERROR_ALREADY_EXISTS ? Result::exists : Result::failed;
}

bool IsWriteProtected (const juce::File& file)
{
    const auto attributes = ::GetFileAttributesW (NativePath (file).c_str());
    // Only a file with the read-only attribute counts; folders and entries whose attributes cannot
    // be read give false.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0
           && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::optional<juce::File> ResolveExisting (const juce::File& path)
{
    // The handle follows links, so the path read from it is the final target's.
    const auto handle = OpenForQuery (NativePath (path));
    if (! handle.IsValid())
        return std::nullopt;

    // 32768 characters cover the longest extended-length path; a length of 32767 or more means the
    // path did not fit.
    std::vector<wchar_t> resolved (32768, 0);
    const auto length = ::GetFinalPathNameByHandleW (handle.handle, resolved.data(), 32767, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= 32767)
        return juce::File();

    auto text = juce::String (resolved.data());
    if (text.startsWith ("\\\\?\\UNC\\"))
        text = "\\\\" + text.substring (8);
    else if (text.startsWith ("\\\\?\\"))
        text = text.substring (4);
    return juce::File (text);
}
} // namespace FileSystem
