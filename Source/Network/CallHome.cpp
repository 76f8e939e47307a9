#include "CallHome.h"

#include "AnswerCollector.h"
#include "Core/Conversions.h"
#include "Core/DetachedWorker.h"
#include "Core/GlobalData.h"
#include "Core/ProductProfile.h"
#include "Core/WriteLog.h"
#include "Platform/FileSystem.h"
#include "Platform/SystemName.h"
#include "Platform/UserFolders.h"
#include "Platform/WebBrowser.h"
#include "UI/MessageBoxes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>

#ifndef KWD_UPDATE_SITE
#error "KWD_UPDATE_SITE must name the update site (CMake cache variable KWD_MAKER_WEBSITE)"
#endif

namespace
{
const char* const source = "CallHome";
const char* const stampFolderName = "Weichbild";
const char* const stampFileName = "UpdateSettings.ini";

// These are never destroyed: an update check may still be running when the process exits.
std::mutex& SiteLock()
{
    static auto& lock = *new std::mutex();
    return lock;
}

juce::String& SiteOverride()
{
    static auto& site = *new juce::String();
    return site;
}

// One daily gate at a time, so two editors opened together ask the server once.
std::mutex& GateLock()
{
    static auto& lock = *new std::mutex();
    return lock;
}

// Today's stamp (year since 1900, day of the year) when the file could not take it,
// as when the user made it read-only: the gate then opens once a day all the same.
// Under GateLock.
std::pair<int, int>& StampInMemory()
{
    static std::pair<int, int> stamp;
    return stamp;
}

// Makes sure the folder exists: 1, or the result for a folder that may not or could not be made.
int EnsureFolder (const juce::File& folder, const CallHome::FolderCodes& codes, const char* noAccessText, const char* notCreatedText, const std::string& logFolder)
{
    if (folder.isDirectory())
        return 1;
    if (! folder.getParentDirectory().hasWriteAccess())
    {
        WriteLog (codes.noAccessLog, noAccessText, source, __LINE__, logFolder);
        return codes.noAccessResult;
    }
    if (! folder.createDirectory() || ! folder.isDirectory())
    {
        WriteLog (codes.notCreatedLog, notCreatedText, source, __LINE__, logFolder);
        return codes.notCreatedResult;
    }
    return 1;
}

// The update requests under way, so that the last instance can end them before the module
// may be unloaded.
struct Requests
{
    std::mutex lock;
    std::vector<juce::WebInputStream*> streams;
};

Requests& UnderWay()
{
    static auto& requests = *new Requests();
    return requests;
}

// Keeps a request listed while it runs.
class ListedRequest
{
public:
    explicit ListedRequest (juce::WebInputStream& streamToList)
        : stream (streamToList)
    {
        const std::lock_guard<std::mutex> lock (UnderWay().lock);
        UnderWay().streams.push_back (&stream);
    }

    ~ListedRequest()
    {
        auto& streams = UnderWay().streams;
        const std::lock_guard<std::mutex> lock (UnderWay().lock);
        streams.erase (std::remove (streams.begin(), streams.end(), &stream), streams.end());
    }

private:
    juce::WebInputStream& stream;
};

juce::URL PageOnSite (const std::string& path)
{
    return juce::URL (CallHome::SiteAddress() + juce::String (path));
}

void ShowUnavailable (MessageBoxes& boxes)
{
    boxes.ShowMessage (juce::MessageBoxIconType::InfoIcon, "Server is unavailable", "Please check your internet connection");
}

// The on-demand check's box for an answer; message thread.
void ShowManualAnswer (MessageBoxes& boxes, const UpdateAnswer::Result& answer)
{
    switch (answer.kind)
    {
        case UpdateAnswer::Kind::update:
        {
            const auto page = juce::String (answer.link);
            boxes.ShowOkCancel (juce::MessageBoxIconType::NoIcon,
                                "Plug-In update available",
                                "Do you want to download the latest version of the Plug-In?",
                                "Download",
                                "Cancel",
                                [page] (int result) { CallHome::ManuelUpdate_AlertWindowResultWorker (result, page); });
            return;
        }
        case UpdateAnswer::Kind::noUpdate:
            boxes.ShowMessage (juce::MessageBoxIconType::InfoIcon, "Perfect", "you are on the latest version");
            return;
        case UpdateAnswer::Kind::unavailable:
        case UpdateAnswer::Kind::malformed:
            // An answer we cannot use is no better than none from the user's side.
            ShowUnavailable (boxes);
            return;
    }
}

// The daily check's question; message thread.
void ShowDailyQuestion (MessageBoxes& boxes, const std::string& link)
{
    const auto page = juce::String (link);
    boxes.ShowOkCancel (juce::MessageBoxIconType::QuestionIcon,
                        "Plug-in update available",
                        "Do you want to download the latest version of the plug-in?",
                        "OK",
                        "Cancel",
                        [page] (int result) {
                            if (result != 0)
                                WebBrowser::Open (PageOnSite (page.toStdString()));
                        });
}

// Shows a box of the instance's list on the message thread, unless the instance is gone by then.
void ShowLater (std::weak_ptr<MessageBoxes> boxes, std::function<void (MessageBoxes&)> show)
{
    juce::MessageManager::callAsync ([boxes = std::move (boxes), show = std::move (show)] {
        if (const auto alive = boxes.lock())
            show (*alive);
    });
}
} // namespace

//==============================================================================
CallHome::CallHome (std::shared_ptr<GlobalData> globalDataToUse, std::shared_ptr<const ProductProfile> profileToUse)
    : globalData (std::move (globalDataToUse)),
      profile (std::move (profileToUse))
{
}

juce::String CallHome::SiteAddress()
{
    const std::lock_guard<std::mutex> lock (SiteLock());
    return SiteOverride().isNotEmpty() ? SiteOverride() : juce::String (KWD_UPDATE_SITE);
}

CallHome::ScopedSite::ScopedSite (juce::String site)
{
    const std::lock_guard<std::mutex> lock (SiteLock());
    previous = std::exchange (SiteOverride(), std::move (site));
}

CallHome::ScopedSite::~ScopedSite()
{
    const std::lock_guard<std::mutex> lock (SiteLock());
    SiteOverride() = previous;
}

//==============================================================================
void CallHome::AutomaticUpdate()
{
    // Without a serial nothing can be asked, and the day is not used up: the next editor,
    // opened once a device has answered, asks.
    const auto serial = globalData->GetSerial();
    if (! UpdateAnswer::RequestPath (serial, SystemName::Get(), profile->versionText) || ! calling())
        return;

    const auto answer = AskServer (serial, profile->versionText, false);
    if (! answer || answer->kind != UpdateAnswer::Kind::update)
        return;

    ShowLater (globalData->messageBoxes, [link = answer->link] (MessageBoxes& boxes) { ShowDailyQuestion (boxes, link); });
    WriteLog (0, "Delete Choose Device and v3", source, __LINE__, sharedLogFolder);
    WriteLog (0, "Delete Choose Device and v3 done", source, __LINE__, sharedLogFolder);
}

int CallHome::ManuelUpdate()
{
    const auto serial = globalData->GetSerial();
    const auto version = profile->versionText;
    const auto logFolder = profile->productName;

    const std::weak_ptr<MessageBoxes> boxes = globalData->messageBoxes;
    const bool started = DetachedWorker::Start ("Update Check", [serial, version, logFolder, boxes] {
        const auto answer = AskServer (serial, version, true);
        if (! answer)
        {
            WriteLog (1, "Update check: no answer from the update server", source, __LINE__, logFolder);
            return;
        }
        ShowLater (boxes, [result = *answer] (MessageBoxes& shown) { ShowManualAnswer (shown, result); });
    });
    if (! started)
        WriteLog (1, "Update check not started", source, __LINE__, logFolder);
    return 1;
}

void CallHome::ManuelUpdate_AlertWindowResultWorker (int result, const juce::String& page)
{
    if (result == 1)
        WebBrowser::Open (PageOnSite (page.toStdString()));
}

std::optional<UpdateAnswer::Result> CallHome::AskServer (const std::string& serial, const std::string& version, bool post)
{
    const auto path = UpdateAnswer::RequestPath (serial, SystemName::Get(), version);
    if (! path)
        return std::nullopt;

    juce::WebInputStream stream (PageOnSite (*path), post);
    stream.withConnectionTimeout (connectTimeoutMs).withNumRedirectsToFollow (5);
    const ListedRequest listed (stream);
    if (! stream.connect (nullptr))
        return std::nullopt;

    const auto status = stream.getStatusCode();
    if (status < 200 || status > 299)
        return UpdateAnswer::Result { UpdateAnswer::Kind::unavailable, {} };

    // Read piece by piece so that neither a huge nor a dripping answer holds the worker.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (answerTimeoutMs);
    AnswerCollector collector (UpdateAnswer::maximumBytes, true);
    char buffer[4096];
    while (! stream.isExhausted())
    {
        const auto got = stream.read (buffer, (int) sizeof (buffer));
        if (got <= 0)
            break;
        if (collector.Take (buffer, (size_t) got) == AnswerCollector::State::tooLong || std::chrono::steady_clock::now() > deadline)
            return UpdateAnswer::Result {};
    }
    if (stream.isError())
        return std::nullopt;
    collector.Close();
    return UpdateAnswer::Parse (collector.TakeAnswer());
}

int CallHome::EndRequests()
{
    auto& underWay = UnderWay();
    const std::lock_guard<std::mutex> lock (underWay.lock);
    for (auto* stream : underWay.streams)
        stream->cancel();
    return (int) underWay.streams.size();
}

bool CallHome::WaitForRequests (int timeoutMs)
{
    return DetachedWorker::WaitFor ([] {
        auto& underWay = UnderWay();
        const std::lock_guard<std::mutex> lock (underWay.lock);
        return underWay.streams.empty();
    },
                                    5,
                                    timeoutMs);
}

//==============================================================================
bool CallHome::calling()
{
    return calling (juce::Time::getCurrentTime());
}

bool CallHome::calling (juce::Time now)
{
    const std::lock_guard<std::mutex> lock (GateLock());
    today = now.getDayOfYear();
    thisYear = now.getYear() - 1900;

    // A stamp of a later year is judged by its day alone.
    const bool due = (LoadFile() != 1 || storedYear < thisYear || storedDay < today)
                     && StampInMemory() != std::make_pair (thisYear, today);
    if (due && SafeFile (juce::String (today) + ":::" + juce::String (thisYear)) != 1)
        StampInMemory() = { thisYear, today };
    return due;
}

juce::File CallHome::StampFolder (const FolderCodes& makerCodes, const FolderCodes& subCodes, int& result) const
{
    const auto base = UserFolders::LocalAppData();
    if (base == juce::File())
    {
        result = -10;
        return {};
    }

    const auto maker = base.getChildFile (juce::String (profile->makerName));
    const auto& logFolder = profile->productName;
    result = EnsureFolder (maker,
                           makerCodes,
                           "No access rights for creating the company folder in the AppData folder",
                           "Error on create the company folder in AppData folder",
                           logFolder);
    if (result != 1)
        return {};

    const auto folder = maker.getChildFile (stampFolderName);
    result = EnsureFolder (folder,
                           subCodes,
                           "No access rights for creating the device folder in the AppData folder",
                           "Error on create the device folder in AppData folder",
                           logFolder);
    return result == 1 ? folder : juce::File();
}

int CallHome::LoadFile()
{
    int result = 0;
    const auto folder = StampFolder ({ 101, -1, 103, -3 }, { 102, -2, 104, -4 }, result);
    if (result != 1)
        return result;

    const auto stamp = folder.getChildFile (stampFileName);
    if (stamp.isDirectory())
        return 0;
    if (! stamp.existsAsFile())
        return -10;

    juce::MemoryBlock bytes;
    if (! stamp.loadFileAsData (bytes))
        return -10;
    if (bytes.isEmpty())
        return -5;

    // Taken as bytes: juce::String reads past the end of a file that is no UTF-8.
    const auto read = ReadStamp (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));
    if (! read)
        return -10;
    storedDay = read->day;
    storedYear = read->year;
    return 1;
}

std::optional<CallHome::Stamp> CallHome::ReadStamp (const std::string& bytes)
{
    // "<day>:::<year>"; a stamp without a year part counts as none.
    const auto colon = bytes.find (':');
    if (colon == std::string::npos || bytes.size() < colon + 4)
        return std::nullopt;
    return Stamp { StringToInt (bytes.substr (0, colon)), StringToInt (bytes.substr (colon + 3)) };
}

int CallHome::SafeFile (const juce::String& stamp)
{
    int result = 0;
    const auto folder = StampFolder ({ 111, -1, 114, -4 }, { 112, -2, 115, -5 }, result);
    if (result != 1)
        return result;

    // Never replace a folder that stands where the stamp belongs, nor a stamp
    // the user made read-only.
    const auto file = folder.getChildFile (stampFileName);
    if (FileSystem::IsWriteProtected (file))
    {
        WriteLog (116, "Could not write " + file.getFullPathName() + ": the file is read-only", source, __LINE__, profile->productName);
        return -6;
    }
    const auto written = FileSystem::ReplaceContent (file, stamp.toRawUTF8(), stamp.getNumBytesAsUTF8());
    if (written.result != FileSystem::Result::done)
    {
        WriteLog (116, "Could not write " + file.getFullPathName() + ": " + written.reason, source, __LINE__, profile->productName);
        return -6;
    }
    return 1;
}
