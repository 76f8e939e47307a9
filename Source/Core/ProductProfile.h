#pragma once

#include <array>
#include <string>

/** The fixed description of a product of the maker that the shared modules are
    written against: names, the device type code, the version text, the device
    knobs and the editor's layout tables. Built once per instance and read-only
    afterwards, so any thread may read it without a lock. */
struct ProductProfile
{
    /** A rectangle table: x, y, width and height per entry, in editor base pixels. */
    template <size_t size>
    struct RectTable
    {
        std::array<int, size> x {}, y {}, width {}, height {};

        void Set (size_t entry, int newX, int newY, int newWidth, int newHeight)
        {
            x[entry] = newX;
            y[entry] = newY;
            width[entry] = newWidth;
            height[entry] = newHeight;
        }
    };

    /** Fills the defaults of the maker's first product; each product's own
        profile overwrites every value it uses. */
    ProductProfile();

    /** The knob name of a legacy parameter index, empty outside 0 to 6. */
    std::string LegacyParameterName (int index) const;

    int editorHeight = 0;
    int knobCount = 0;
    RectTable<40> knobRects;
    std::array<std::string, 40> knobNames;
    RectTable<20> markerRects;
    RectTable<20> statusRects;
    std::array<std::string, 20> statusTexts;
    RectTable<20> smallButtonRects;
    RectTable<20> buttonRects;
    std::string productName;
    std::string typeCode;
    std::string makerName;
    std::string versionText;
};

/** This product's profile. */
struct KlangwolkendeckeProfile : ProductProfile
{
    KlangwolkendeckeProfile();
};
