// The POSIX side of FileSystem (Linux).
#include "../FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace FileSystem
{
namespace
{
std::string NativePath (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

/** Closes a descriptor when it goes. */
struct Descriptor
{
    explicit Descriptor (int fdToOwn) noexcept
        : fd (fdToOwn)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int fd;
};

bool WriteAll (int fd, const char* data, ssize_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, (size_t) size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool CopyBytes (int from, int to)
{
    char buffer[65536];
    for (;;)
    {
        const auto got = ::read (from, buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (! WriteAll (to, buffer, got))
            return false;
    }
}

Outcome Failure (Result result, int error)
{
    return { result, juce::String (std::error_code (error, std::generic_category()).message()) };
}

/** The file a rewrite writes: the named file, or the file a link leads to (so the link stays a
    link), with its current state when it exists. */
struct Target
{
    std::string path;
    std::optional<struct stat> info;
};

Outcome FindTarget (const juce::File& file, Target& target)
{
    target.path = NativePath (file);
    struct stat info
    {};
    if (::lstat (target.path.c_str(), &info) == 0 && S_ISLNK (info.st_mode))
    {
        char resolved[PATH_MAX];
        if (::realpath (target.path.c_str(), resolved) == nullptr)
            return { errno == ENOENT ? Result::missing : Result::failed,
                     "the link leads to no file (" + Failure (Result::failed, errno).reason + ")" };
        target.path = resolved;
    }
    if (::stat (target.path.c_str(), &info) == 0)
    {
        if (! S_ISREG (info.st_mode))
            return { Result::notAFile, "it is not a regular file" };
        target.info = info;
    }
    return { Result::done, {} };
}

/** Creates a new file beside the target under a name of its own (the usual rights, as the
    user's umask sets them); -1 when the folder takes no new file. */
int CreateTemporaryBeside (const std::string& targetPath, std::string& temporaryPath)
{
    std::random_device seed;
    std::mt19937_64 random (((uint64_t) seed() << 32) ^ seed());
    const auto slash = targetPath.rfind ('/');
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char suffix[24];
        std::snprintf (suffix, sizeof (suffix), ".%012llx", (unsigned long long) (random() & 0xffffffffffffULL));
        temporaryPath = targetPath.substr (0, slash + 1) + "." + targetPath.substr (slash + 1) + suffix;
        const auto fd = ::open (temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

/** Fills a temporary file beside the target, checks that every byte reached the disk and
    renames it over the target; on any failure the temporary file goes and the target stays
    as it was. mode (when given) becomes the new file's rights. */
Outcome ReplaceThroughTemporary (const std::string& targetPath, std::optional<mode_t> mode, const std::function<bool (int)>& fill)
{
    // The temporary file lies beside the target, so the final rename stays on one file system.
    std::string temporaryPath;
    Descriptor out (CreateTemporaryBeside (targetPath, temporaryPath));
    if (out.fd < 0)
        return Failure (Result::failed, errno);

    // close is checked too: some file systems (NFS) report a failed write only there.
    bool written = (! mode || ::fchmod (out.fd, *mode) == 0) && fill (out.fd) && ::fsync (out.fd) == 0;
    const auto closed = ::close (std::exchange (out.fd, -1)) == 0;
    written = written && closed && ::rename (temporaryPath.c_str(), targetPath.c_str()) == 0;
    if (! written)
    {
        const auto error = errno;
        ::unlink (temporaryPath.c_str());
        return Failure (Result::failed, error);
    }

    // The rename itself reaches the disk with the folder; a crash before that leaves the old file.
    const Descriptor folder (::open (targetPath.substr (0, std::max<size_t> (targetPath.rfind ('/'), 1)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0)
        ::fsync (folder.fd);
    return { Result::done, {} };
}

// Some file systems know no RENAME_NOREPLACE: then a hard link, which fails on any
// existing name, and the removal of the old name; folders cannot be linked and are
// renamed after a check (a name taken in between is the only gap left).
Result RenameWithoutRenameat2 (const std::string& from, const std::string& to)
{
    struct stat info
    {};
    if (::lstat (from.c_str(), &info) != 0)
        return Result::missing;
    if (S_ISDIR (info.st_mode))
    {
        if (::lstat (to.c_str(), &info) == 0)
            return Result::exists;
        return ::rename (from.c_str(), to.c_str()) == 0 ? Result::done : Result::failed;
    }
    if (::link (from.c_str(), to.c_str()) != 0)
        return errno == EEXIST ? Result::exists : Result::failed;
    if (::unlink (from.c_str()) != 0)
    {
        ::unlink (to.c_str());
        return Result::failed;
    }
    return Result::done;
}
} // namespace

std::vector<Entry> ReadFolder (const juce::File& folder)
{
    std::vector<Entry> entries;
    DIR* const dir = ::opendir (NativePath (folder).c_str());
    if (dir == nullptr)
        return entries;

    const auto dirFd = ::dirfd (dir);
    while (const auto* item = ::readdir (dir))
    {
        const std::string name (item->d_name);
        if (name == "." || name == "..")
            continue;
        if (! juce::CharPointer_UTF8::isValidString (name.c_str(), (int) name.size()))
            continue; // no juce::File can name it

        struct stat info
        {};
        const bool isFolder = ::fstatat (dirFd, name.c_str(), &info, 0) == 0 && S_ISDIR (info.st_mode);
        entries.push_back ({ juce::String::fromUTF8 (name.c_str(), (int) name.size()), isFolder });
    }
    ::closedir (dir);
    return entries;
}

Result RenameNoReplace (const juce::File& from, const juce::File& to)
{
    const auto source = NativePath (from);
    const auto target = NativePath (to);
    if (::renameat2 (AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return Result::done;

    switch (errno)
    {
        case EEXIST:
        case ENOTEMPTY:
            return Result::exists;
        case ENOENT:
        {
            struct stat info
            {};
            return ::lstat (source.c_str(), &info) != 0 ? Result::missing : Result::failed;
        }
        case EINVAL:
        case ENOSYS:
            return RenameWithoutRenameat2 (source, target);
        default:
            return Result::failed;
    }
}

Result DeleteRegularFile (const juce::File& file)
{
    const auto path = NativePath (file);
    struct stat info
    {};
    if (::lstat (path.c_str(), &info) != 0)
        return errno == ENOENT ? Result::missing : Result::failed;
    if (! S_ISREG (info.st_mode))
        return Result::notAFile;
    return ::unlink (path.c_str()) == 0 ? Result::done : Result::failed;
}

Result CopyFileReplacing (const juce::File& source, const juce::File& target)
{
    const Descriptor in (::open (NativePath (source).c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        return errno == ENOENT ? Result::missing : Result::failed;

    struct stat sourceInfo
    {};
    if (::fstat (in.fd, &sourceInfo) != 0)
        return Result::failed;
    if (! S_ISREG (sourceInfo.st_mode))
        return Result::notAFile;

    Target written;
    // A link that leads nowhere is no regular file to replace (missing would blame the source).
    if (const auto found = FindTarget (target, written); found.result != Result::done)
        return found.result == Result::missing ? Result::notAFile : found.result;
    if (written.info && written.info->st_dev == sourceInfo.st_dev && written.info->st_ino == sourceInfo.st_ino)
        return Result::sameFile;

    return ReplaceThroughTemporary (written.path, sourceInfo.st_mode & 0666, [&in] (int out) { return CopyBytes (in.fd, out); }).result;
}

Outcome ReplaceContent (const juce::File& file, const void* data, size_t sizeBytes)
{
    if (file == juce::File())
        return { Result::failed, "no file name" };

    Target written;
    if (auto found = FindTarget (file, written); found.result != Result::done)
        return found;

    const auto mode = written.info ? std::optional<mode_t> (written.info->st_mode & 07777) : std::nullopt;
    return ReplaceThroughTemporary (written.path, mode, [data, sizeBytes] (int out) {
        return WriteAll (out, static_cast<const char*> (data), (ssize_t) sizeBytes);
    });
}

Result CreateFolder (const juce::File& folder)
{
    if (::mkdir (NativePath (folder).c_str(), 0777) == 0)
        return Result::done;
    return errno == EEXIST ? Result::exists : Result::failed;
}

bool IsWriteProtected (const juce::File& file)
{
    struct stat info
    {};
    return ::stat (NativePath (file).c_str(), &info) == 0 && ! S_ISDIR (info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

std::optional<juce::File> ResolveExisting (const juce::File& path)
{
    char resolved[PATH_MAX];
    if (::realpath (NativePath (path).c_str(), resolved) == nullptr)
        return std::nullopt;

    // A link may lead through a name that is no UTF-8, which no juce::File can hold
    // (and juce::String reads past): such a path counts as one that cannot be resolved.
    const auto length = (int) std::strlen (resolved);
    if (! juce::CharPointer_UTF8::isValidString (resolved, length))
        return juce::File();
    return juce::File (juce::String::fromUTF8 (resolved, length));
}
} // namespace FileSystem
