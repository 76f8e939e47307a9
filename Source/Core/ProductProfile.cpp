/*
 * Fills product profiles. The base constructor sets the first product's names. The
 * Klangwolkendecke constructor overwrites those names and fills the knob, marker, status and
 * button tables from literal rows, writing each row into entry i of its table in order.
 */
#include "ProductProfile.h"

ProductProfile::ProductProfile()
{
    productName = "Nebelhornkapellchen";
    makerName = "Brenkow Tonwerkstatt";
}

std::string ProductProfile::LegacyParameterName (int index) const
{
    // Indices 0 to 6 map straight to knobNames entries; for this product, index 6 is the "--" row.
    return index >= 0 && index <= 6 ? knobNames[(size_t) index] : std::string();
}

KlangwolkendeckeProfile::KlangwolkendeckeProfile()
{
    productName = "Klangwolkendecke";
    typeCode = "KWD";
    makerName = "Brenkow Tonwerkstatt";
    versionText = "1_4_0";
    editorHeight = 145;
    knobCount = 6;

    const struct
    {
        int x, y, width, height;
        const char* name;
    } knobs[] = {
        { 163, 10, 60, 60, "PreDelay" },
        { 272, 10, 60, 60, "Density" },
        { 382, 10, 60, 60, "Mix" },
        { 108, 74, 60, 60, "Input" },
        { 217, 74, 60, 60, "Size" },
        { 327, 74, 60, 60, "Decay" },
        { 528, 140, 60, 60, "--" },
        { 642, 124, 60, 60, "Mix" },
        { 323, 26, 154, 89, "" },
    };
    // The nine rows fill entries 0 to 8, within the 40 entries each table holds.
    for (size_t i = 0; i < std::size (knobs); ++i)
    {
        knobRects.Set (i, knobs[i].x, knobs[i].y, knobs[i].width, knobs[i].height);
        knobNames[i] = knobs[i].name;
    }

    const int markerX[] = { 212, 320, 428, 156, 265, 380, 575, 686 };
    const int markerY[] = { 68, 68, 68, 136, 132, 132, 199, 182 };
    // Each marker is 8 by 8. The count comes from markerX, so markerY must have at least as many
    // entries.
    for (size_t i = 0; i < std::size (markerX); ++i)
        markerRects.Set (i, markerX[i], markerY[i], 8, 8);

    const struct
    {
        int x, y, width, height;
        const char* text;
    } status[] = {
        { 250, 0, 350, 80, "Connecting..." },
        { 250, 0, 350, 80, "I found more then one Klangwolkendecke" },
        { 240, 80, 350, 50, "I couldn't find my best friend. Do you have the IP address?" },
        { 350, 140, 350, 50, "" },
        { 300, 0, 350, 80, "Connection lost, please turn on your device and press ok" },
    };
    for (size_t i = 0; i < std::size (status); ++i)
    {
        statusRects.Set (i, status[i].x, status[i].y, status[i].width, status[i].height);
        statusTexts[i] = status[i].text;
    }

    // The four buttons are 50 pixels wide and placed at 60-pixel steps: x = 280, 340, 400 and 460.
    for (size_t i = 0; i < 4; ++i)
        buttonRects.Set (i, 280 + 60 * (int) i, 120, 50, 20);

    smallButtonRects.Set (0, 525, 120, 50, 20);
    smallButtonRects.Set (1, 550, 100, 50, 20);
}
