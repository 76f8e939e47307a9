#include "TestPictures.h"

#include "UI/EditorImages.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace
{
/** A PNG of one colour; filmstrips are frames of side x side stacked top to bottom. */
std::string SolidPng (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return { static_cast<const char*> (png.getData()), png.getDataSize() };
}

/** The stand-ins' data and the sources that point into it. */
struct SmallPictures
{
    std::vector<std::string> pngs;
    EditorImages::Sources sources;
};

const EditorImages::Sources& SmallSources()
{
    // Made once per process and never freed: a store made from them may outlive the tests.
    static const auto* small = [] {
        const int side = 4;
        const auto colour = juce::Colour (0xff3060a0); // neither white nor grey, like the real ones
        auto* made = new SmallPictures {
            {
                SolidPng (44, 8, colour),            // front plate (its proportions at 1/65)
                SolidPng (16, 4, colour),            // frame
                SolidPng (side, 180 * side, colour), // knob strip: 180 frames
                SolidPng (side, 150 * side, colour), // logo animation: 150 frames
                SolidPng (side, side, colour),       // sad face
                SolidPng (10, 6, colour),            // round-meter face
                SolidPng (side, side, colour),       // lamp on
                SolidPng (side, side, colour),       // lamp off
                SolidPng (side, side, colour),       // power switch on
                SolidPng (side, side, colour),       // power switch off
            },
            {}
        };
        const auto at = [made] (size_t i) { return EditorImages::Encoded { made->pngs[i].data(), (int) made->pngs[i].size() }; };
        made->sources = { at (0), at (1), at (2), at (3), at (4), at (5), at (6), at (7), at (8), at (9) };
        return made;
    }();
    return small->sources;
}

class SmallPicturesPerTest : public testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo&) override { EditorImages::UseSources (SmallSources()); }
};

// Registered as the program starts, before main parses the flags and runs the tests.
[[maybe_unused]] const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append (new SmallPicturesPerTest());
    return true;
}();
} // namespace

namespace TestPictures
{
void UseEmbedded()
{
    EditorImages::UseSources (EditorImages::Embedded());
}
} // namespace TestPictures
