#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>
#include <string>

class GlobalData;
struct ProductProfile;

/** The instance's settings files "GuiSettings.txt" and "IP.txt", kept in
    <local app data>/<maker>/<product>/<"1" on the master, else the instance number>.
    Holds no state between calls: every operation finds (and creates) the folder
    again. Message thread or workers; each write replaces the whole file at once. */
class SafeAndLoad
{
public:
    /** Borrows both; they must outlive this object. */
    SafeAndLoad (GlobalData* globalDataToUse, const ProductProfile* profileToUse);

    /** Writes "<name>.txt" with the content. Returns 1, a negative folder code,
        or -6 (logged) when the file itself could not be written. */
    int SafeFiles (int unused, const std::string& name, const std::string& content);

    /** Reads "IP.txt" into the device address. Returns 1 when an address was read,
        0 when the file is missing or empty, or a negative folder code. */
    int LoadFiles (int unused);

    /** Reads "GuiSettings.txt" once at start-up into the GUI settings. Returns 1,
        a negative folder code, or -5 when the file does not exist. */
    int LoadNebelhornGuiSettings();

    /** A writer of "GuiSettings.txt" for GlobalData::SetGuiSettingsWriter: it writes through
        these settings files as long as they exist. */
    static std::function<void (const std::string&)> GuiSettingsWriterFor (std::weak_ptr<SafeAndLoad> settings);

    /** The instance's settings folder (not created). */
    juce::File SettingsFolder() const;

    static constexpr int fileNotWritten = -6;

private:
    //==============================================================================
    enum class Operation
    {
        safe,
        load,
        loadGui
    };

    /** Finds and creates the folder level by level; 1 on success, else the failing
        level's code (logged). folder is set on success. */
    int FindFolder (Operation operation, juce::File& folder) const;
    void ApplyGuiSettings (const std::string& text);

    GlobalData* globalData;
    const ProductProfile* profile;
};
