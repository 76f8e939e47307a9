#pragma once

#include "ScreenInput.h"
#include "TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

/*
    The built plug-in's window as a person sees it on the screen: where it lies, which page it
    shows, and a picture of it for a look at a failure. Points are given in the editor's base
    coordinates at the default "Plugin size". Linux only; test thread.
*/
namespace PluginWindow
{
constexpr float scale = 1.1f; // the editor's size at the default "Plugin size"

/** A point of the editor given in its base coordinates. */
inline juce::Point<int> Base (int x, int y)
{
    return { (int) ((float) x * scale), (int) ((float) y * scale) };
}

inline const juce::Point<int> presetsButton = Base (750, 12);

/** The instance's editor put on the desktop at topLeft, as a DAW shows it (only then does a VST2
    plug-in open its window); nothing when the instance gives none. Message thread. */
inline std::unique_ptr<juce::AudioProcessorEditor> ShowEditor (juce::AudioPluginInstance& instance, juce::Point<int> topLeft)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    if (editor != nullptr)
    {
        editor->setTopLeftPosition (topLeft);
        editor->setVisible (true);
        editor->addToDesktop (0);
    }
    return editor;
}

class Window
{
public:
    /** The window of an editor the host has put on the desktop, once the window manager has
        framed it (its frame moves it from where the host asked) and it stays in place; nothing
        when it did not settle within the time. The name goes into the names of saved pictures. */
    static std::optional<Window> Settled (ScreenInput& screen, juce::AudioProcessorEditor& editor, const std::string& name, int timeoutMs)
    {
        if (! waitUntil ([&] { return onMessageThreadResult ([&] { return editor.getPeer() != nullptr && editor.isShowing(); }); }, timeoutMs))
            return std::nullopt;
        Window window (screen, name);
        window.native = onMessageThreadResult ([&] { return editor.getPeer()->getNativeHandle(); });
        window.size = onMessageThreadResult ([&] { return editor.getLocalBounds(); });
        if (! screen.SettledOrigin (window.native, timeoutMs).has_value())
            return std::nullopt;
        return window;
    }

    /** Where the window is now, from the display itself: on a loaded machine the host may
        still move it once more after it looked settled (a late resize puts it back where
        it was asked for, less the frame). */
    juce::Point<int> Origin() const { return screen->ScreenOrigin (native); }
    juce::Point<int> OnScreen (juce::Point<int> inEditor) const { return Origin() + inEditor; }
    juce::Rectangle<int> Area() const { return size.withPosition (Origin()); }

    /** The device's page: its lamp glows orange, its "Presets" button is black. */
    bool MainPageShown() const
    {
        const auto lamp = screen->PixelAt (OnScreen (Base (64, 45)));
        return lamp.getRed() > 180 && lamp.getBlue() < 100 && ScreenInput::IsNear (screen->PixelAt (OnScreen (presetsButton)), juce::Colours::black, 40);
    }

    /** The device-not-found page: white where the main page has its front plate, and the
        "OK" button beside the address fields, which the searching page does not show. */
    bool DeviceNotFoundPageShown() const
    {
        return ScreenInput::IsNear (screen->PixelAt (OnScreen (Base (100, 100))), juce::Colours::white, 10)
               && ! ScreenInput::IsNear (screen->PixelAt (OnScreen (Base (535, 133))), juce::Colours::white, 20);
    }

    /** Saves what the window shows, for a look at a failure; returns where. The name holds
        the process, as other trees may run the same test at the same time. */
    std::string Saved (const juce::String& what) const
    {
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("kwd-" + juce::String ((int) getpid()) + "-" + juce::String (name) + "-"
                                             + what.replaceCharacter (' ', '-') + ".png");
        juce::FileOutputStream out (file);
        if (out.openedOk())
        {
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (screen->Capture (Area().withSize (900, 180)), out);
        }
        return "screen at " + file.getFullPathName().toStdString();
    }

private:
    Window (ScreenInput& screenToUse, std::string nameToUse)
        : screen (&screenToUse),
          name (std::move (nameToUse))
    {
    }

    ScreenInput* screen;
    std::string name;
    void* native = nullptr;    // the window on the screen
    juce::Rectangle<int> size; // the editor's, at the origin
};
} // namespace PluginWindow
