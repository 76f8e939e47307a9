/*
 * Lists every picture to generate and writes it. Each entry pairs one or more file names with a
 * painter and an encoding. Write calls the painter only when its entry is written and encodes once
 * through Encode. It then writes the same bytes under each name. Encode sends palette pictures to
 * IndexedPng and the rest to JUCE's PNG or JPEG writer.
 */
#include "ImageSet.h"

#include "BrandPainter.h"
#include "ControlPainter.h"
#include "IndexedPng.h"
#include "PanelPainter.h"

namespace ImageSet
{
std::vector<Entry> AllEntries()
{
    // Each helper returns a closure that captures the state, so nothing is painted until Write
    // calls paint. BypassOn.png is painted with active false and BypassOff.png with active true.
    const auto lamp = [] (bool lit) { return [lit] { return ControlPainter::PaintLamp (lit); }; };
    const auto powerSwitch = [] (bool active) { return [active] { return ControlPainter::PaintPowerSwitch (active); }; };

    return {
        { { "Frontplatte_Klangwolkendecke.jpg" }, PanelPainter::PaintFrontPlate, Encoding::jpeg },
        { { "Rahmen.png" }, PanelPainter::PaintFrame, Encoding::png },
        { { "Meter1.png" }, PanelPainter::PaintMeterFace, Encoding::indexedPng },
        { { "Potiv2.png" }, ControlPainter::PaintKnobStrip, Encoding::indexedPng },
        { { "OnKnob.png" }, lamp (true), Encoding::png },
        { { "OffKnob.png" }, lamp (false), Encoding::png },
        { { "BypassOn.png" }, powerSwitch (false), Encoding::png },
        { { "BypassOff.png" }, powerSwitch (true), Encoding::png },
        { { "LoadAnimation.png" }, BrandPainter::PaintLoadAnimation, Encoding::indexedPng },
        { { "SadSmiley3.png" }, BrandPainter::PaintSadSmiley, Encoding::png },
        { { "presetPage.jpg" }, BrandPainter::PaintPresetBackground, Encoding::jpeg },
        { { "Logo.png", "Bkt.png" }, BrandPainter::PaintLogo, Encoding::png },
        { { "foldericon.png" }, BrandPainter::PaintFolderIcon, Encoding::png },
    };
}

juce::MemoryBlock Encode (const juce::Image& image, Encoding encoding)
{
    if (encoding == Encoding::indexedPng)
        return IndexedPng::Encode (image);

    juce::MemoryOutputStream out;
    auto written = false;

    if (encoding == Encoding::png)
    {
        juce::PNGImageFormat png;
        written = png.writeImageToStream (image, out);
    }
    else
    {
        // Moderate quality: the plate and the page background are soft and dark, and the
        // plug-in carries every byte.
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.7f);
        written = jpeg.writeImageToStream (image, out);
    }

    // Both JUCE writers report failure through their return value. A failed write gives an empty
    // block, which Write turns into an error text.
    return written ? out.getMemoryBlock() : juce::MemoryBlock();
}

juce::String Write (const Entry& entry, const juce::File& folder)
{
    const auto image = entry.paint();
    const auto bytes = Encode (image, entry.encoding);

    if (bytes.isEmpty())
        return "could not encode " + entry.fileNames[0];

    // Stops at the first name that cannot be written. Names before it keep their new files.
    for (const auto& name : entry.fileNames)
        if (! folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()))
            return "could not write " + folder.getChildFile (name).getFullPathName();

    return {};
}
} // namespace ImageSet
