#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The few file operations the preset browser and the settings writers need, with
    the guarantees the framework's own calls do not give: a rename that never
    replaces, a delete that touches regular files only, a copy and a rewrite that
    never leave a half-written or emptied target (nor turn a link into a file), a
    folder creation that fails on any existing entry, and a path with its links
    resolved for containment checks.

    FileSystem.cpp holds what is the same everywhere; each platform supplies the
    functions marked "per platform" (Posix/FileSystem.cpp, Windows/FileSystem.cpp).
    Paths are juce::File; names are UTF-8 on every platform.

    Any thread; the calls do not block beyond the file system itself. */
namespace FileSystem
{
/** One entry of a folder. */
struct Entry
{
    juce::String name;
    bool isFolder = false;
};

/** How an operation ended. */
enum class Result
{
    done,
    exists,   // the target name is taken (by an entry of any kind)
    missing,  // the source does not exist
    notAFile, // the source or target is not a regular file (a folder, a device, ...)
    sameFile, // source and target are one file
    failed    // anything else (rights, full disk, name the system refuses, ...)
};

/** The entries of a folder: sub-folders first, then everything else, each group
    sorted case-insensitively in natural order ("preset 2" before "preset 10").
    A sub-folder is a folder (a link to one counts) whose name does not start
    with "."; folders starting with "." are left out; every other entry is listed
    as a file. Names the platform cannot hand over as text are left out. A folder
    that cannot be read gives an empty list. */
std::vector<Entry> ListFolder (const juce::File& folder);

/** The folder's entries in the order the system gives them. Per platform. */
std::vector<Entry> ReadFolder (const juce::File& folder);

/** Puts entries in listing order (see ListFolder). */
void SortEntries (std::vector<Entry>& entries);

/** Renames (moves) an entry; never replaces an existing one: exists when the
    target name is taken, missing when the source is gone. Per platform. */
Result RenameNoReplace (const juce::File& from, const juce::File& to);

/** Deletes a regular file; a folder, link or anything else is refused with
    notAFile, a missing file gives missing. Per platform. */
Result DeleteRegularFile (const juce::File& file);

/** Copies a regular file, replacing the target file if there is one: the bytes
    go into a temporary file in the target's folder, which is then renamed onto
    the target, so the target is either untouched or complete. Refuses a missing
    source (missing), a source or target that is not a regular file (notAFile)
    and a target that is the source itself (sameFile). Per platform. */
Result CopyFileReplacing (const juce::File& source, const juce::File& target);

/** How a rewrite ended: the result, and on failure the system's reason in words (for the log). */
struct Outcome
{
    Result result = Result::failed;
    juce::String reason;
};

/** Replaces the whole content of a file with the given bytes, or leaves it exactly as it
    was: the bytes go into a temporary file beside the file, are checked written and flushed
    to the disk, and only then is the temporary file renamed over it. A full disk, a quota or
    a folder that cannot be written leave the file untouched (failed, with the reason). When
    the file is a link, the file it points to is rewritten and the link stays a link; a link
    that leads nowhere is left alone (missing). A folder or device in the file's place is
    refused with notAFile, a file without a name (juce::File()) with failed. A new file gets
    the usual rights, a replaced one keeps its own.
    Per platform. Any thread; two rewrites of one file at once leave one of the two. */
Outcome ReplaceContent (const juce::File& file, const void* data, size_t sizeBytes);

/** Creates one folder; exists when an entry of any kind has that name (the
    check and the creation are one step). The parent must exist. Per platform. */
Result CreateFolder (const juce::File& folder);

/** True when the file exists and its owner has taken the right to write it
    away (on Windows: the read-only attribute). Judged by the file's permission
    bits, not by trying: an administrator may write any file, and a settings
    writer must still leave such a file as the user made it. Per platform. */
bool IsWriteProtected (const juce::File& file);

/** The path with every link and "." or ".." resolved, as far as it exists; the
    part that does not exist yet is appended as it stands. */
juce::File ResolvedPath (const juce::File& path);

/** ResolvedPath's step per platform: the path of an entry that exists, resolved;
    an empty juce::File when it exists but cannot be resolved; nothing when there
    is no such entry. */
std::optional<juce::File> ResolveExisting (const juce::File& path);

/** True when path (resolved) lies inside root (resolved), root itself excluded. */
bool IsInside (const juce::File& root, const juce::File& path);
} // namespace FileSystem
