#pragma once

#include <string>
#include <vector>

/** Input as a person makes it: pointer moves, clicks and key presses sent to the
    X server (XTest), which delivers them to whatever window has the pointer or
    the keyboard focus, exactly as it would a real mouse and keyboard. Also finds
    the windows of this process on the display by their title, also windows of
    a hosted plug-in, whose own framework the test cannot reach. Linux only;
    any thread. */
namespace RealInput
{
struct Area
{
    int x = 0, y = 0, width = 0, height = 0;
};

/** The keys the tests press, as X key symbols. */
enum class Key
{
    tab,
    shiftTab,
    down,
    up,
    enter,
    escape,
    space
};

void MovePointer (int screenX, int screenY);

/** Presses and releases a mouse button (1 left, 3 right) where the pointer is. */
void Click (int button);

void Press (Key key);

/** Types plain text (digits, letters, a dot) key by key. */
void Type (const std::string& text);

/** The screen rectangles of the viewable windows of this process with this
    title, on the whole display. */
std::vector<Area> WindowsOfThisProcess (const std::string& title);

/** A message box of another program: a window of its own at the area that takes the
    keyboard focus as soon as the display shows it, as such a box does when it opens
    (wherever the pointer is), and is gone with the focus once destroyed. The window
    manager places it; the focus is set by the box itself, not by the pointer. */
class OtherProgramBox
{
public:
    explicit OtherProgramBox (Area area);
    ~OtherProgramBox();

    OtherProgramBox (const OtherProgramBox&) = delete;
    OtherProgramBox& operator= (const OtherProgramBox&) = delete;

    /** Whether the display gives the keyboard focus to this box. */
    bool HasFocus() const;

private:
    unsigned long window = 0;
};
} // namespace RealInput
