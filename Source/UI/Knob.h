#pragma once

#include "UI/ScaledPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A rotary slider drawn from a filmstrip, one frame per position. The processor
    owns the device knobs (indexes 0 to 8); the editor owns its logo knob (50).
    The frame shown is kept rescaled to the knob's size, so a repaint without a
    new value or size only copies pixels.

    Message thread only, SetFilmstrip included: a worker that decodes a strip
    hands it over with MessageManager::callAsync. */
class Knob : public juce::Slider
{
public:
    explicit Knob (int knobIndex);

    /** Stores the strip (a shared reference) and cuts it into frameCount frames
        stacked top to bottom, then repaints; a null image or a count below 1
        removes the strip, and the knob draws nothing but still takes input.
        Message thread. */
    void SetFilmstrip (juce::Image newStrip, int frameCount);

    const juce::Image& GetFilmstrip() const noexcept { return filmstrip.GetSource(); }

    /** The frame shown for the current value, 0 to frame count - 1. */
    int CurrentFrame() const;

    /** True while the user drags the knob; nothing else moves it then. */
    bool IsDragging() const noexcept { return dragging; }

    /** The step of what a person does with the knob (a drag, the wheel, the arrow keys), in
        the knob's units; 0: none (a drag moves it freely, a key by 1% of its range). The knob
        holds whatever it is set to from elsewhere (the host, the device, a preset) as it is,
        off the step too, and keeps its value when the step changes: the slider's own interval
        stays 0, as the framework would move the value onto any other one. Message thread. */
    void SetStep (double newStep);
    double GetStep() const noexcept { return step; }

    int GetIndex() const noexcept { return index; }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void startedDragging() override { dragging = true; }
    void stoppedDragging() override { dragging = false; }

    /** A value a drag or the wheel reaches, on the step; unchanged where it is the knob's own
        value (a touch that has not moved yet leaves the knob where it stands). */
    double snapValue (double attemptedValue, DragMode dragMode) override;

    /** The arrow keys, as the framework's slider takes them, by the step. */
    bool keyPressed (const juce::KeyPress& key) override;

private:
    ScaledPicture filmstrip;
    int frames = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    bool dragging = false;
    double step = 0.0;
    const int index;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
