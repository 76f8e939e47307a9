#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

/** A small RAM file system mounted over a folder for the life of the object (in the test
    process's private mount namespace, see TestIsolation), so a test can fill it to the last
    byte and see what a full disk does to the files in that folder. The folder's own content
    is hidden while it is mounted and back afterwards. Linux; test thread. */
class FullFileSystem
{
public:
    explicit FullFileSystem (const juce::File& folderToMountOver)
        : folder (folderToMountOver)
    {
        folder.createDirectory();
        mounted = ::mount ("kwd-full", Path(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=755") == 0;
        EXPECT_TRUE (mounted) << "cannot mount a small file system over " << Path() << ": " << std::strerror (errno);
    }

    ~FullFileSystem()
    {
        if (mounted)
            ::umount2 (Path(), MNT_DETACH);
    }

    bool IsMounted() const { return mounted; }

    /** Takes every free byte with a file of its own; true once a write fails for want of room. */
    bool Fill() const
    {
        const auto fd = ::open (folder.getChildFile (".filler").getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const char block[512] = {};
        ssize_t written = 0;
        while ((written = ::write (fd, block, sizeof (block))) > 0)
        {
        }
        const auto full = written < 0 && errno == ENOSPC;
        ::close (fd);
        return full;
    }

private:
    const char* Path() const { return folder.getFullPathName().toRawUTF8(); }

    juce::File folder;
    bool mounted = false;

    JUCE_DECLARE_NON_COPYABLE (FullFileSystem)
};
