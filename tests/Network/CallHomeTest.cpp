/*
 * Tests the update check. The once-a-day gate is kept in a stamp file of "day:::year" text. The
 * automatic check shows a box only for an update, while the check on demand shows a box for every
 * answer. A check under way ends when the last processor closes. Each test gets a CallHome over an
 * instance's parts, pointed at a local UpdateServer through ScopedSite, with the browser replaced
 * by a recorder; TearDown closes boxes and waits for detached workers, so the next test starts
 * with none running.
 */
#include "Network/CallHome.h"

#include "Core/DetachedWorker.h"
#include "DeviceTestSupport.h"
#include "Platform/FileSystem.h"
#include "Platform/UserFolders.h"
#include "Platform/WebBrowser.h"
#include "Plugin/PluginProcessor.h"
#include "UI/MessageBoxes.h"
#include "UpdateServer.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const char* const usualAnswer = "a:b,upd:true,lnk:\"/x/y\"";

juce::File StampFile()
{
    return UserFolders::LocalAppData().getChildFile ("Brenkow Tonwerkstatt").getChildFile ("Weichbild").getChildFile ("UpdateSettings.ini");
}

void WriteStamp (const juce::String& stamp)
{
    ASSERT_TRUE (StampFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (StampFile().replaceWithText (stamp));
}

// juce::Time counts months from 0, hence month - 1; noon keeps the date clear of the day's edges.
juce::Time Date (int year, int month, int day)
{
    return juce::Time (year, month - 1, day, 12, 0);
}

// The instance's record with a device serial, a local update server as the site, and a
// browser that only records what it was asked to open.
class UpdateCheck : public testing::Test
{
protected:
    void SetUp() override { parts.data->SetSerial ("KWD0012345"); }

    void TearDown() override
    {
        CloseAllAlerts();
        // Waits up to 30 s for every detached worker to finish, so none outlives the fixture it
        // reads.
        EXPECT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, 30000));
        onMessageThread ([this] { parts.data->messageBoxes->CloseAll(); }); // as the editor does when it goes
    }

    // Returns a copy taken under the lock the opener also takes, so the list can be read while the
    // recorder may still add to it.
    std::vector<juce::String> Opened()
    {
        const std::lock_guard<std::mutex> lock (openedLock);
        return opened;
    }

    // Platform, the serial without its "KWD" letters (KWD0012345 gives 0012345), and the version
    // with underscores.
    static std::string ExpectedPath()
    {
#if JUCE_WINDOWS
        return "/Plugin/Windows/0012345/1_4_0";
#else
        return "/Plugin/Linux/0012345/1_4_0";
#endif
    }

    InstanceParts parts;
    // Members are built in declaration order: parts before callHome, which uses parts.data, and
    // server before site, which uses server.Site().
    CallHome callHome { parts.data, parts.profile };
    UpdateServer server;
    CallHome::ScopedSite site { server.Site() };
    std::mutex openedLock;
    std::vector<juce::String> opened;
    // Records each page asked for instead of opening a browser.
    WebBrowser::ScopedOpener opener { [this] (const juce::URL& page) {
        const std::lock_guard<std::mutex> lock (openedLock);
        opened.push_back (page.toString (true));
    } };
};
} // namespace

TEST_F (UpdateCheck, TheDailyGateAsksOncePerCalendarDay)
{
    // The stamp holds the 0-based day of the year and years since 1900: 334 days through November
    // plus 13 gives 347, which is day 346 counting from 0; 2026 - 1900 gives 126.
    const auto today = Date (2026, 12, 13); // day 346 of year 126
    const struct
    {
        const char* name;
        const char* stamp; // nullptr: no stamp file
        bool due;
    } cases[] = {
        { "no stamp", nullptr, true },
        { "today", "346:::126", false },
        { "yesterday", "345:::126", true },
        { "a later day of this year", "350:::126", false },
        { "a later day of an earlier year", "360:::125", true },
        { "an earlier day of a later year, judged by its day", "100:::127", true },
        { "a later day of a later year", "350:::127", false },
        { "an empty stamp", "", true },
        { "no colon", "346126", true },
        { "no year part", "346:", true },
        { "garbage, read as day 0 of 1900", "abc:::def", true },
    };
    // The table shows the check is due when the stamp's day is earlier than today's or its year is
    // earlier. "360:::125" is due by its year, and "100:::127" is due by its day. When due,
    // today's stamp replaces the old one; otherwise the old stamp is kept.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StampFile().deleteFile();
        if (c.stamp != nullptr)
            WriteStamp (c.stamp);
        EXPECT_EQ (callHome.calling (today), c.due);
        EXPECT_EQ (StampFile().loadFileAsString(), c.due ? juce::String ("346:::126") : juce::String (c.stamp));
    }

    // The turn of the year: 31 December 2026, then 1 January 2027.
    StampFile().deleteFile();
    EXPECT_TRUE (callHome.calling (Date (2026, 12, 31)));
    EXPECT_EQ (StampFile().loadFileAsString(), "364:::126");
    // Day 0 is not earlier than 364, but year 127 is later than 126, so it is due.
    EXPECT_TRUE (callHome.calling (Date (2027, 1, 1)));
    EXPECT_EQ (StampFile().loadFileAsString(), "0:::127");
    EXPECT_FALSE (callHome.calling (Date (2027, 1, 1)));
}

TEST_F (UpdateCheck, AFolderWhereTheStampBelongsIsNeitherReadNorReplaced)
{
    ASSERT_TRUE (StampFile().createDirectory());
    // Zero here and one for the read-only stamp below: the result tells whether a stamp was read.
    EXPECT_EQ (callHome.LoadFile(), 0);
    EXPECT_TRUE (callHome.calling (Date (2026, 12, 13)));
    EXPECT_TRUE (StampFile().isDirectory());
}

TEST_F (UpdateCheck, AStampTheUserMadeReadOnlyIsReadButNeverReplaced)
{
    // Judged by the file's permission bits: run as root, the write would succeed.
    WriteStamp ("300:::126");
    ASSERT_TRUE (StampFile().setReadOnly (true));

    EXPECT_EQ (callHome.LoadFile(), 1);
    // 20 October is day 292 and the stamp says 300, so nothing is due. 20 November is day 323,
    // which is past 300.
    EXPECT_FALSE (callHome.calling (Date (2026, 10, 20)));
    // Due, but the stamp stays: today's is kept in memory, so the gate still opens once a day.
    EXPECT_TRUE (callHome.calling (Date (2026, 11, 20)));
    EXPECT_FALSE (callHome.calling (Date (2026, 11, 20)));
    EXPECT_TRUE (callHome.calling (Date (2026, 11, 21)));

    EXPECT_EQ (StampFile().loadFileAsString(), "300:::126");
    EXPECT_TRUE (FileSystem::IsWriteProtected (StampFile()));
    // The read-only stamp is kept and the failure is logged instead.
    EXPECT_TRUE (LogText ("Klangwolkendecke").contains ("Could not write " + StampFile().getFullPathName() + ": the file is read-only"));
    StampFile().setReadOnly (false);
}

TEST_F (UpdateCheck, TheDailyCheckAsksTheServerOnceADayAndOffersTheDownload)
{
    server.Answer (200, usualAnswer);
    callHome.AutomaticUpdate();
    ASSERT_TRUE (WaitForAlert ("Plug-in update available"));
    // The automatic check sends a GET, unlike the POST of the check on demand.
    ASSERT_EQ (server.Requests().size(), 1u);
    EXPECT_EQ (server.Requests()[0].method, "GET");
    EXPECT_EQ (server.Requests()[0].path, ExpectedPath());

    PressAlertButton ("Plug-in update available", "OK");
    ASSERT_TRUE (waitUntil ([&] { return Opened().size() == 1; }, 5000));
    // The answer's lnk path is joined to the site's address.
    EXPECT_EQ (Opened()[0], juce::String (server.Site()) + "/x/y");
    EXPECT_TRUE (LogText ("Nebelhornkapellchen").contains ("0:::Delete Choose Device and v3 done:::CallHome"));

    // A second editor on the same day asks nothing.
    CallHome (parts.data, parts.profile).AutomaticUpdate();
    EXPECT_EQ (server.Requests().size(), 1u);
}

TEST_F (UpdateCheck, TheDailyCheckShowsNothingButAnUpdate)
{
    // No update, a bare status text, unreadable text and a link to another host each still cost
    // one request.
    for (const char* answer : { "a:b,upd:false,lnk:\"/x/y\"", "404", "garbage", "a:b,upd:true,lnk:\"//evil.example/x\"" })
    {
        SCOPED_TRACE (answer);
        StampFile().deleteFile();
        server.Answer (200, answer);
        const auto asked = server.Requests().size();
        callHome.AutomaticUpdate();
        EXPECT_EQ (server.Requests().size(), asked + 1);
    }
    // The box would be posted before AutomaticUpdate returned.
    onMessageThread ([] {});
    EXPECT_EQ (CountWindows<juce::AlertWindow> ("Plug-in update available"), 0);

    // No serial, or one that is not letters, digits and '-': no request, and the day is not
    // used up.
    StampFile().deleteFile();
    for (const char* serial : { "", "KWD/../../x" })
    {
        parts.data->SetSerial (serial);
        callHome.AutomaticUpdate();
    }
    // Still four: neither serial led to a request, and since neither wrote a stamp, the day is not
    // used up.
    EXPECT_EQ (server.Requests().size(), 4u);
    EXPECT_FALSE (StampFile().exists());
}

TEST_F (UpdateCheck, TheCheckOnDemandShowsTheServersAnswer)
{
    // One byte over the limit inside lnk makes the whole answer too long.
    const std::string huge (UpdateAnswer::maximumBytes + 1, 'x');
    const struct
    {
        const char* name;
        int status;
        std::string answer;
        const char* box;
    } cases[] = {
        { "an update", 200, usualAnswer, "Plug-In update available" },
        { "no update", 200, "a:b,upd:false,lnk:\"/x/y\"", "Perfect" },
        { "404 in the answer", 200, "a:b,upd:true,lnk:\"/x/404\"", "Server is unavailable" },
        { "an error status", 500, usualAnswer, "Server is unavailable" },
        { "a malformed answer", 200, "upd:true", "Server is unavailable" },
        { "a huge answer", 200, "a:b,upd:true,lnk:\"/" + huge + "\"", "Server is unavailable" },
        { "a link to another host", 200, "a:b,upd:true,lnk:\"//evil.example/x\"", "Server is unavailable" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.Answer (c.status, c.answer);
        // The call returns 1 at once on the message thread; the box comes later. The title is
        // spelt "Plug-In", unlike the daily check's "Plug-in".
        EXPECT_EQ (onMessageThreadResult ([&] { return callHome.ManuelUpdate(); }), 1);
        EXPECT_TRUE (WaitForAlert (c.box));
        EXPECT_EQ (server.Requests().back().method, "POST");
        EXPECT_EQ (server.Requests().back().path, ExpectedPath());
        CloseAllAlerts();
        ASSERT_TRUE (waitUntil ([&] { return CountWindows<juce::AlertWindow> (c.box) == 0; }, 5000));
    }
    // No case pressed a button, so no page was opened, even for the link to another host.
    EXPECT_TRUE (Opened().empty());
}

TEST_F (UpdateCheck, TheCheckOnDemandLeavesTheMessageThreadFreeAndOpensOnlyTheSitesPage)
{
    server.Answer (200, usualAnswer);
    // The server keeps its answer until Release, which shows the request runs off the message
    // thread.
    server.Hold();
    onMessageThread ([&] { callHome.ManuelUpdate(); });
    ASSERT_TRUE (waitUntil ([&] { return server.Requests().size() == 1; }, 10000));

    // The server holds its answer, and the message thread goes on.
    onMessageThread ([] {});
    EXPECT_EQ (CountWindows<juce::AlertWindow> ("Plug-In update available"), 0);

    server.Release();
    ASSERT_TRUE (WaitForAlert ("Plug-In update available"));
    PressAlertButton ("Plug-In update available", "Download");
    ASSERT_TRUE (waitUntil ([&] { return Opened().size() == 1; }, 5000));
    EXPECT_EQ (Opened()[0], juce::String (server.Site()) + "/x/y");

    // "Cancel" opens nothing.
    onMessageThread ([&] { callHome.ManuelUpdate(); });
    ASSERT_TRUE (WaitForAlert ("Plug-In update available"));
    PressAlertButton ("Plug-In update available", "Cancel");
    ASSERT_TRUE (waitUntil ([&] { return CountWindows<juce::AlertWindow> ("Plug-In update available") == 0; }, 5000));
    // Still one page, the one opened by "Download".
    EXPECT_EQ (Opened().size(), 1u);
}

TEST_F (UpdateCheck, TheLastInstanceToCloseEndsACheckUnderWay)
{
    server.Answer (200, usualAnswer);
    server.Hold();
    // Made on the message thread, and the only processor while the check runs.
    std::unique_ptr<KlangwolkendeckeProcessor> processor;
    onMessageThread ([&] {
        processor = std::make_unique<KlangwolkendeckeProcessor>();
        callHome.ManuelUpdate();
    });
    ASSERT_TRUE (waitUntil ([&] { return server.Requests().size() == 1; }, 10000));

    // The server never answers while the instance goes: the request ends with it.
    onMessageThread ([&] { processor.reset(); });
    // Zero requests left once the last processor is gone.
    EXPECT_TRUE (CallHome::WaitForRequests (0));
    EXPECT_TRUE (LogText ("Klangwolkendecke").contains ("0:::Update check ended at close:::PluginProcessor"));
    server.Release();
    onMessageThread ([] {});
    // The answer released after the close brings no box.
    EXPECT_EQ (CountWindows<juce::AlertWindow> ("Plug-In update available"), 0);
}

TEST_F (UpdateCheck, ClosingOneOfTwoInstancesLeavesTheOthersCheckRunning)
{
    server.Answer (200, usualAnswer);
    server.Hold();
    std::unique_ptr<KlangwolkendeckeProcessor> closing, staying;
    onMessageThread ([&] {
        closing = std::make_unique<KlangwolkendeckeProcessor>();
        staying = std::make_unique<KlangwolkendeckeProcessor>();
        callHome.ManuelUpdate();
    });
    ASSERT_TRUE (waitUntil ([&] { return server.Requests().size() == 1; }, 10000));

    onMessageThread ([&] { closing.reset(); });
    // With one processor left the request goes on, so waiting for zero requests fails.
    EXPECT_FALSE (CallHome::WaitForRequests (0));
    EXPECT_FALSE (LogText ("Klangwolkendecke").contains ("Update check ended at close"));

    // The answer still reaches the user of the instance that stays.
    server.Release();
    // The count is taken on the message thread in each poll, because the box is a window there.
    EXPECT_TRUE (waitUntil ([&] {
        int shown = 0;
        onMessageThread ([&] { shown = CountWindows<juce::AlertWindow> ("Plug-In update available"); });
        return shown == 1;
    },
                            10000));
    // Reset on the message thread, as the processors were made there.
    onMessageThread ([&] { staying.reset(); });
}
