#pragma once

#include "Core/Flag.h"

#include "MeterRepaintTimer.h"
#include "UI/ScaledPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

class GlobalData;

/** The round level meter of the main page: a face with two sets of rings, an
    inner orange set for level 1 and an outer blue set for level 2, fed from the
    device report. While the plug-in is deactivated it shows only a grey face.

    Threads: SetLevels and GetLevels may be called from any thread (the
    processor's tick hands the reports' levels over on the message thread); they
    only store and read the levels under a lock and never touch the component.
    Everything else runs on the message thread, where, while the meter is on
    screen, a timer repaints it after new levels. */
class RoundMeter : public juce::Component
{
public:
    struct Levels
    {
        float first = 0.0f;
        float second = 0.0f;
    };

    /** A meter without a face yet (the editor gives it the process's shared face when
        it opens, SetFace): it draws only its rings until then. Message thread. */
    explicit RoundMeter (GlobalData* globalDataToUse);

    /** A meter with a face of the caller's and its grey copy made here. Message thread. */
    RoundMeter (GlobalData* globalDataToUse, juce::Image faceToShow);

    /** Shows this face, and the grey one while the plug-in is deactivated (shared
        pictures, not copied); repaints. Message thread. */
    void SetFace (juce::Image faceToShow, juce::Image greyFaceToShow);

    ~RoundMeter() override;

    /** Takes the next pair of levels: a level rises at once, falls by at most 1
        per call and never goes below 1; a value that is not a finite number
        counts as 0. The meter repaints on the message thread soon after. Any thread. */
    void SetLevels (float first, float second);

    /** The levels the meter shows. Any thread. */
    Levels GetLevels() const;

    /** Repaints when SetLevels was called since the last repaint; the timer
        calls it every 20 ms. Message thread. */
    void RepaintIfChanged();

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void visibilityChanged() override { repaintTimer.Update(); }
    void parentHierarchyChanged() override { repaintTimer.Update(); }

    /** Whether the repaint clock runs (only while the meter is on screen). */
    bool IsRepaintClockRunning() const { return repaintTimer.IsRunning(); }

private:
    //==============================================================================

    void PaintInnerRings (juce::Graphics& g, float level, float scale, float boundary) const;
    void PaintOuterRings (juce::Graphics& g, float level, float scale, float boundary) const;
    void PaintRing (juce::Graphics& g, int diameter) const;

    GlobalData* globalData;
    juce::Image face, greyFace;
    ScaledPicture shownFace; // kept at the meter's size: the face is the largest part of a paint
    // The rings as last drawn, for the levels and the size they were drawn at: a paint
    // that another component's repaint asks for (a knob beside the meter, the frame over
    // it) copies them instead of stroking up to a hundred circles again.
    juce::Image rings;
    Levels ringsLevels;

    mutable std::mutex levelLock;
    Levels levels;
    Flag levelsChanged;

    MeterRepaintTimer repaintTimer { *this, [this] { RepaintIfChanged(); }, 20 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundMeter)
};
