#pragma once

#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** Paints the component into an ARGB image of its own size; what it leaves
    unpainted stays transparent. Message thread. */
inline juce::Image Snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** An opaque ARGB picture of one colour. */
inline juce::Image SolidImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

inline bool IsTransparent (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() == 0;
}

inline bool IsGrey (juce::Colour colour)
{
    return colour.getRed() == colour.getGreen() && colour.getGreen() == colour.getBlue();
}

//==============================================================================
/** A mouse event at a point of the component, with the buttons in mods held,
    from the desktop's main mouse; the drag started at downPosition. Message thread. */
inline juce::MouseEvent MouseEventAt (juce::Component& component,
                                      juce::Point<float> position,
                                      juce::ModifierKeys mods,
                                      juce::Point<float> downPosition)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component,
                             &component,
                             now,
                             downPosition,
                             now,
                             1,
                             false);
}

/** Presses and releases the buttons in mods at the centre of the component,
    as the framework delivers a click: enabled or not. Message thread. */
inline void Click (juce::Component& component, juce::ModifierKeys mods)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    component.mouseDown (MouseEventAt (component, centre, mods, centre));
    component.mouseUp (MouseEventAt (component, centre, juce::ModifierKeys(), centre));
}

//==============================================================================
/** Put into a component with setCachedComponentImage (which takes ownership),
    it counts the component's repaint requests and tells on which thread they
    came. The component must be visible for repaints to reach it. */
class RepaintProbe : public juce::CachedComponentImage
{
public:
    int Repaints() const { return onMessageThread + offMessageThread; }
    int RepaintsOffMessageThread() const { return offMessageThread; }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return Count(); }
    bool invalidate (const juce::Rectangle<int>&) override { return Count(); }
    void releaseResources() override {}

private:
    bool Count()
    {
        ++(juce::MessageManager::existsAndIsCurrentThread() ? onMessageThread : offMessageThread);
        return false;
    }

    std::atomic<int> onMessageThread { 0 };
    std::atomic<int> offMessageThread { 0 };
};
