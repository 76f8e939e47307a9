#pragma once

#include "UI/ScaledPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A plain component that shows one picture stretched over its whole area, on
    both axes independently. Without a picture it draws nothing, so whatever
    lies behind it shows through. The editor uses three: the front plate, its
    grey copy and the frame over the round meter. The picture is rescaled once per
    size, not on every paint (ScaledPicture).

    Message thread only, SetImage included: a worker that decodes a picture
    hands it over with MessageManager::callAsync. */
class Rahmen : public juce::Component
{
public:
    Rahmen();

    /** Shows newImage (shared, the pixels are not copied) from the next paint
        on; it does not repaint, the owner repaints when it changes what is
        shown. A null image shows nothing. Message thread. */
    void SetImage (juce::Image newImage);
    const juce::Image& GetImage() const noexcept { return picture.GetSource(); }

    //==============================================================================
    void paint (juce::Graphics& g) override;

private:
    ScaledPicture picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Rahmen)
};
