#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

/** The pictures of the editor and of the components the processor keeps for it, decoded
    once per process and shared by every editor of every instance: the logo animation, the
    front plate with its grey copy, the frame, the knob filmstrip, the sad face, the
    round-meter face with its grey copy and the lamp's and the power switch's pictures with
    their grey copies. Nothing is decoded before the first editor asks.

    The three large ones (front plate, knob strip, logo animation) are kept at the size a
    GUI size draws them at, or at their own size when that is smaller, never larger: at the
    default size a strip takes a tenth of its full resolution. Asked for at another GUI size
    they are decoded again for it; whoever holds the earlier ones keeps them until done.
    Every processor holds the store, so a reopened editor at the same size decodes nothing.

    Threads: the getters may block while they decode (the strips take a while), so the
    editor's image loader calls them on its workers; the message thread asks only for what
    its first frame needs (the front plate). Any thread otherwise; one picture is decoded by
    one thread at a time, different pictures in parallel. */
class EditorImages
{
public:
    /** One picture's encoded bytes (PNG or JPEG). */
    struct Encoded
    {
        const char* data = nullptr;
        int size = 0;
    };

    /** Where each picture comes from. */
    struct Sources
    {
        Encoded frontPlate, frame, knobStrip, logo, sadFace, meterFace, lampA, lampB, switchA, switchB;
    };

    /** The pictures compiled into the plug-in. */
    static Sources Embedded();

    /** The store of this process, made on first use from the sources UseSources named
        last (the embedded pictures unless a test program named others). Any thread. */
    static std::shared_ptr<EditorImages> Get();

    /** For test programs whose editors are not looked at: the stores that Get makes from
        now on decode these (the same roles and frame layout at any pixel size) instead of
        the embedded pictures, which take seconds to decode in a sanitizer build. The data
        must outlive every store. Any thread. */
    static void UseSources (const Sources& sources);

    /** The two pictures of a toggle and their grey copies. */
    struct ButtonPictures
    {
        juce::Image a, b, greyA, greyB;
    };

    /** The two filmstrips. Stop, when given, is looked at between frames: once it is raised
        the decoding gives up and returns an empty image (the next to ask decodes again). */
    juce::Image LogoStrip (float guiSize, const std::atomic<bool>* stop = nullptr);
    juce::Image FrontPlate (float guiSize);
    juce::Image FrontPlateGrey (float guiSize);
    juce::Image KnobStrip (float guiSize, const std::atomic<bool>* stop = nullptr);
    juce::Image Frame();
    juce::Image SadFace();
    juce::Image MeterFace();
    juce::Image MeterFaceGrey();
    ButtonPictures Lamp();
    ButtonPictures PowerSwitch();

    /** The sides of the editor's knobs and logo and the size of its front plate at a
        GUI size (a base length n drawn at the integer part of n + n·s). */
    static int KnobSide (float guiSize) noexcept;
    static int LogoSide (float guiSize) noexcept;
    static juce::Point<int> FrontPlateSize (float guiSize) noexcept;

    /** A desaturated copy (RGB and ARGB pictures; others are copied unchanged). */
    static juce::Image GreyCopy (const juce::Image& image);

    /** A filmstrip of square frames stacked top to bottom with each frame scaled to
        side x side; the strip itself when its frames are that size or smaller. */
    static juce::Image FitStrip (const juce::Image& strip, int side);

    /** How many pictures this store has decoded so far. Any thread. */
    int DecodeCount() const noexcept { return decodes; }

    explicit EditorImages (const Sources& sourcesToUse = Embedded())
        : sources (sourcesToUse)
    {}

private:
    /** One picture, the size it was made for, and the lock under which it is made. */
    struct Slot
    {
        std::mutex lock;
        juce::Image image;
        juce::Point<int> madeFor;
        bool made = false;
    };

    juce::Image Take (Slot& slot, juce::Point<int> size, const std::function<juce::Image()>& make, const std::atomic<bool>* stop = nullptr);
    juce::Image Decode (Encoded picture);
    /** A filmstrip decoded and fitted to side (FitStrip) in one pass where it can be. */
    juce::Image DecodeStrip (Encoded strip, int side, const std::atomic<bool>* stop);

    const Sources sources;
    Slot logo, frontPlate, frontPlateGrey, frame, knobStrip, sadFace, meterFace, meterFaceGrey;
    Slot lampA, lampB, lampGreyA, lampGreyB, switchA, switchB, switchGreyA, switchGreyB;
    std::atomic<int> decodes { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorImages)
};
