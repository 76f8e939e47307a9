/*
 * Tests WriteLog, which appends one line per call to a file named by date in a per-product folder
 * under the local data folder. Each line holds the code, the message, the last part of the source
 * path and the line number, each followed by ":::", and ends in \r\n. Further tests check that the
 * file name comes from the date of the first call, that lines from many threads stay whole, and,
 * where a helper program is built, that logging at process exit ends cleanly.
 */
#include "Core/WriteLog.h"

#include "Platform/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#ifdef KWD_LOG_AT_EXIT_PROGRAM
#include <sys/wait.h>
#endif

namespace
{
// Builds the path of the day's log for the given product folder.
juce::File LogFile (const char* folder)
{
    return UserFolders::LocalAppData().getChildFile ("Brenkow Tonwerkstatt").getChildFile (folder).getChildFile (juce::String (LogFileName()));
}
} // namespace

TEST (WriteLog, WritesOneLineWithCodeMessageSourceAndLine)
{
    // The call with -51 must leave no line, while the one with -50 is kept.
    WriteLog (-51, "dropped", "a/b/Dropped", 1, "Klangwolkendecke");
    WriteLog (-50, "kept", "x\\y\\LoadFiles", 139, "Klangwolkendecke");
    WriteLog (7, juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f"
                                         "e"),
              "Source/Core/GlobalData.cpp",
              12,
              "Klangwolkendecke");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (LogFile ("Klangwolkendecke").loadFileAsData (bytes));
    // Source paths with either kind of slash are cut to their last part, and the message stays
    // UTF-8.
    EXPECT_EQ (bytes.toString(), juce::String (juce::CharPointer_UTF8 ("-50:::kept:::LoadFiles:::139:::\r\n"
                                                                       "7:::Gr\xc3\xbc\xc3\x9f"
                                                                       "e:::GlobalData.cpp:::12:::\r\n")));
}

TEST (WriteLog, NamesTheFileByTheDateOfTheFirstCall)
{
    WriteLog (0, "first", "WriteLogTest", 1, "Klangwolkendecke");
    // The name is fixed by the first call, which is why a call is made before reading it.
    const auto name = LogFileName();

    // dd-mm-yyyy.txt of a day close to now (the test may run over midnight).
    ASSERT_EQ (name.size(), 14u);
    // Dropping ".txt" leaves dd-mm-yyyy, and juce::Time counts months from 0, hence the -1.
    const auto date = juce::String (name).dropLastCharacters (4);
    const auto logged = juce::Time (date.fromLastOccurrenceOf ("-", false, false).getIntValue(),
                                    date.substring (3, 5).getIntValue() - 1,
                                    date.substring (0, 2).getIntValue(),
                                    12,
                                    0);
    // Noon of the logged day lies within two days of now, even if the test runs over midnight.
    EXPECT_LT (std::abs ((juce::Time::getCurrentTime() - logged).inDays()), 2.0);
}

TEST (WriteLog, KeepsLinesOfConcurrentCallersWhole)
{
    // In all 8 × 50 = 400 lines.
    constexpr int threads = 8, linesEach = 50;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back ([t] {
            for (int i = 0; i < linesEach; ++i)
                WriteLog (t, "line " + juce::String (i), "WriteLogTest", i, "Nebelhornkapellchen");
        });
    for (auto& writer : writers)
        writer.join();

    juce::StringArray lines;
    LogFile ("Nebelhornkapellchen").readLines (lines);
    // Empty strings are removed so the count is not thrown off by an empty piece after the last
    // line.
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), threads * linesEach);
    for (const auto& line : lines)
        EXPECT_TRUE (line.matchesWildcard ("*:::line *:::WriteLogTest:::*:::", false)) << line;
}

#ifdef KWD_LOG_AT_EXIT_PROGRAM
// A host process may end while a worker of a closed instance still notes something in the log:
// the module's statics, the framework's among them, go while the worker runs on. The log closes
// first, after the line in progress, and touches nothing that has gone.
TEST (WriteLog, ClosesBeforeTheModuleGoesWhileAWorkerStillWrites)
{
    for (int run = 0; run < 5; ++run)
    {
        SCOPED_TRACE (run);
        // Runs the helper program five times, with its error output merged in, so that any report
        // shows up in the output read here.
        auto* program = popen ((std::string (KWD_LOG_AT_EXIT_PROGRAM) + " 2>&1").c_str(), "r");
        ASSERT_NE (program, nullptr);
        std::string output;
        char buffer[4096];
        while (const auto read = std::fread (buffer, 1, sizeof (buffer), program))
            output.append (buffer, read);
        const auto status = pclose (program);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << output;
        // Any sanitizer report, assertion or leak report in the output fails the run.
        for (const auto* trouble : { "Sanitizer", "Assertion", "Leaked objects" })
            EXPECT_EQ (output.find (trouble), std::string::npos) << output;
    }

    juce::StringArray lines;
    LogFile (sharedLogFolder).readLines (lines);
    lines.removeEmptyStrings();
    ASSERT_FALSE (lines.isEmpty());
    for (const auto& line : lines)
        EXPECT_TRUE (line.matchesWildcard ("0:::line *:::LogAtExit:::*:::", false)) << line;
}
#endif
