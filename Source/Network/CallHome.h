#pragma once

#include "UpdateAnswer.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>

class GlobalData;
struct ProductProfile;

/** Asks the maker's update server whether a newer plug-in exists and offers to open its
    download page. Two ways: the daily check (AutomaticUpdate, on a worker the editor starts
    when it opens; at most once per calendar day, gated by the stamp file
    <local app data>/<maker>/Weichbild/"UpdateSettings.ini") and the check on demand
    (ManuelUpdate, from the pop-up menu; never blocks the message thread).

    The request goes to the update site (a build setting, KWD_UPDATE_SITE) followed by
    "/Plugin/<system>/<serial part>/<version>"; a serial that is not letters, digits and '-'
    asks nothing. The answer is read within time limits and taken apart by UpdateAnswer; a
    download link is only ever a path on the update site. Boxes are shown on the message
    thread and hold nothing but the page they may open, so they may outlive every instance. */
class CallHome
{
public:
    CallHome (std::shared_ptr<GlobalData> globalDataToUse, std::shared_ptr<const ProductProfile> profileToUse);

    /** The daily check: when a serial is known and calling() says it is due, asks the server
        and, for an update, shows the download question. Worker thread: blocks for the request
        (within connectTimeoutMs and answerTimeoutMs). */
    void AutomaticUpdate();

    /** The check on demand: asks the server on a worker and shows its answer (update, none,
        server unavailable) when it is in. Returns 1 at once. Message thread. */
    int ManuelUpdate();

    /** The daily gate: true when no stamp of today (or a later day of this year) exists; then
        today's stamp is written before the server is asked. Any thread; one gate at a time. */
    bool calling();
    bool calling (juce::Time now);

    /** Reads the stamp into storedDay and storedYear: 1 read; 0 the stamp path is a folder;
        -1 to -4 folder errors (logged); -5 empty file; -10 no stamp. */
    int LoadFile();

    /** The day and the year (since 1900) of a stamp file's bytes ("<day>:::<year>");
        nothing for a stamp without a year part. Any thread. */
    struct Stamp
    {
        int day = 0;
        int year = 0;
    };
    static std::optional<Stamp> ReadStamp (const std::string& bytes);

    /** Writes the stamp text: 1, or -1, -2, -4, -5 for folder errors (logged), -6 when the
        stamp path is a folder or the file cannot be written. */
    int SafeFile (const juce::String& stamp);

    /** The answer to the download question: 1 ("Download") opens the page. Message thread. */
    static void ManuelUpdate_AlertWindowResultWorker (int result, const juce::String& page);

    //==============================================================================
    /** The update site: scheme and host, no path, no trailing '/'. */
    static juce::String SiteAddress();

    /** Puts another site in place for as long as it lives (tests: a server on loopback). */
    class ScopedSite
    {
    public:
        explicit ScopedSite (juce::String site);
        ~ScopedSite();

    private:
        juce::String previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedSite)
    };

    /** Ends every update request under way at once (their checks then show nothing) and
        tells how many there were. The last instance calls it when it goes, so that no
        request outlives the module. Any thread. */
    static int EndRequests();

    /** Waits until no update request is under way; false after timeoutMs. Not the message
        thread, except for a bounded wait when an instance closes. */
    static bool WaitForRequests (int timeoutMs);

    static constexpr int connectTimeoutMs = 10000;
    static constexpr int answerTimeoutMs = 20000;

    /** Asks the server for this serial and version; no value when the serial asks nothing or
        no answer came back. A status other than 2xx counts as unavailable, an answer too long
        or too slow as malformed. Worker thread. */
    static std::optional<UpdateAnswer::Result> AskServer (const std::string& serial, const std::string& version, bool post);

    /** Log codes and results of a stamp folder that may not or could not be made. */
    struct FolderCodes
    {
        int noAccessLog, noAccessResult, notCreatedLog, notCreatedResult;
    };

private:
    //==============================================================================
    juce::File StampFolder (const FolderCodes& makerCodes, const FolderCodes& subCodes, int& result) const;

    std::shared_ptr<GlobalData> globalData;
    std::shared_ptr<const ProductProfile> profile;

    int today = 0;
    int storedDay = 0;
    int thisYear = 0;
    int storedYear = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CallHome)
};
