#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

/** The editor's pictures, decoded once per process and shared by every editor of every
    instance: the logo animation, the front plate with its grey copy, the frame, the knob
    filmstrip and the sad face. Each picture is decoded the first time it is asked for and
    kept for as long as anyone holds the store (every processor holds it, so a reopened
    editor decodes nothing).
    Threads: the getters may block while they decode (the logo and the knob strip take a
    while), so the editor's image loader calls them on its worker; never on the message
    thread. Any thread otherwise. */
class EditorImages
{
public:
    /** The store of this process, made on first use. Any thread. */
    static std::shared_ptr<EditorImages> Get();

    juce::Image LogoStrip();
    juce::Image FrontPlate();
    juce::Image FrontPlateGrey();
    juce::Image Frame();
    juce::Image KnobStrip();
    juce::Image SadFace();

    /** How many pictures this store has decoded so far. Any thread. */
    int DecodeCount() const noexcept { return decodes; }

    EditorImages() = default;

private:
    /** One picture and the lock under which it is decoded once. */
    struct Slot
    {
        std::mutex lock;
        juce::Image image;
        bool decoded = false;
    };

    juce::Image Take (Slot& slot, const std::function<juce::Image()>& decode);

    Slot logo, frontPlate, frontPlateGrey, frame, knobStrip, sadFace;
    std::atomic<int> decodes { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorImages)
};
