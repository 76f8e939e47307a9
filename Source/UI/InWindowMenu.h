#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How the plug-in's pop-up menus open: at the mouse, drawn inside the window of the
    component they belong to rather than in a window of their own, and closed when that
    component goes.

    The framework closes the menus of a program none of whose windows has the keyboard
    focus. A window manager whose focus follows the pointer takes the focus away from the
    window the pointer leaves, so a menu in a window of its own closed at the first move
    onto it, most of all in an editor embedded in a host's window, which has the focus only
    through the host's.

    The menu is a child of the plug-in's editor, not of the host wrapper's component that
    holds the editor: a wrapper that deletes all its children when the host removes the
    plug-in would delete an open menu that the framework deletes again once it is closed.
    Message thread. */
juce::PopupMenu::Options InWindowMenuOptions (juce::Component& owner);
