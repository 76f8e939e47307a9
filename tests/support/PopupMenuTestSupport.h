#pragma once

#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

/** Real pop-up menus and alert boxes on the (virtual) desktop, read and operated
    through what the framework offers assistive tools: each menu item's title, and
    the press action that only enabled items have. Message thread unless noted. */
namespace PopupMenuTest
{
/** Test processes that run at the same time share one display, one pointer and
    one keyboard focus. A test that needs them (menus close when their process
    loses the focus) holds this for its whole run, so that such tests of all
    processes on the display take turns. */
class DisplayTurn
{
public:
    DisplayTurn()
        : fd (::open (LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd >= 0)
            ::flock (fd, LOCK_EX);
    }

    ~DisplayTurn()
    {
        if (fd >= 0)
            ::close (fd); // releases the lock
    }

    DisplayTurn (const DisplayTurn&) = delete;
    DisplayTurn& operator= (const DisplayTurn&) = delete;

private:
    static std::string LockPath()
    {
        const char* display = std::getenv ("DISPLAY");
        return std::string ("/tmp/kwd-display") + (display != nullptr ? display : "") + ".lock";
    }

    const int fd;
};

struct Item
{
    juce::String text;
    bool enabled = false;
};

/** Menu items that can be chosen are "menu items" to assistive tools; disabled
    ones are left out of their view but keep their titles. */
inline bool IsMenuItem (juce::AccessibilityHandler& handler)
{
    const auto role = handler.getRole();
    return role == juce::AccessibilityRole::menuItem || (role == juce::AccessibilityRole::ignored && handler.getTitle().isNotEmpty());
}

/** The open pop-up menus: windows on the desktop, and menus drawn inside a window
    (those shown with a parent component), found by their role. */
inline std::vector<juce::Component*> OpenMenus()
{
    std::vector<juce::Component*> menus;
    std::function<void (juce::Component&)> findInside = [&] (juce::Component& component) {
        for (auto* child : component.getChildren())
        {
            if (! child->isVisible())
                continue;
            auto* handler = child->getAccessibilityHandler();
            if (handler != nullptr && handler->getRole() == juce::AccessibilityRole::popupMenu)
                menus.push_back (child);
            else
                findInside (*child);
        }
    };
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isVisible())
        {
            menus.push_back (window);
            findInside (*window);
        }
    return menus;
}

/** The items of the open pop-up menu, in order; empty when no menu is open. */
inline std::vector<Item> OpenMenuItems()
{
    std::vector<Item> items;
    for (auto* menu : OpenMenus())
        for (auto* child : menu->getChildren())
            if (auto* handler = child->getAccessibilityHandler())
                if (IsMenuItem (*handler))
                    items.push_back ({ handler->getTitle(), handler->getActions().contains (juce::AccessibilityActionType::press) });
    return items;
}

/** Chooses the enabled item with this text in the open menu, as a click would;
    false when there is none. */
inline bool Choose (const juce::String& text)
{
    for (auto* menu : OpenMenus())
        for (auto* child : menu->getChildren())
            if (auto* handler = child->getAccessibilityHandler())
                if (handler->getRole() == juce::AccessibilityRole::menuItem && handler->getTitle() == text)
                    return handler->getActions().invoke (juce::AccessibilityActionType::press);
    return false;
}

/** Waits until a menu is open. Test thread. */
inline bool WaitForMenu (int timeoutMs = 10000)
{
    return waitUntil ([] { return onMessageThreadResult ([] { return ! OpenMenuItems().empty(); }); }, timeoutMs);
}

/** Where FocusWindow leaves the pointer: just inside the window's top-left corner. */
inline juce::Point<int> RestingPoint (juce::Component& window)
{
    return window.getScreenPosition() + juce::Point<int> (3, 3);
}

/** Puts the pointer inside a window on the desktop, brings the window to the
    front and waits until it has the keyboard focus (the window manager's focus
    follows the pointer). Menus close at once when no window of the process has
    the focus, as they do when the user switches to another program. Test thread. */
inline bool FocusWindow (juce::Component& window, int timeoutMs = 10000)
{
    onMessageThread ([&] {
        juce::Desktop::setMousePosition (RestingPoint (window));
        window.toFront (true);
    });
    return waitUntil ([&] { return onMessageThreadResult ([&] { auto* peer = window.getPeer(); return peer != nullptr && peer->isFocused(); }); }, timeoutMs);
}

/** Runs a click that opens a menu with the pointer at a screen point, so that the
    menu opens there, and then puts the pointer back to the window's resting
    point, outside the menu: the pointer never enters the menu, so the window
    keeps the focus. Message thread. */
inline void ClickWithPointerAt (juce::Component& window, juce::Point<int> at, const std::function<void()>& click)
{
    juce::Desktop::setMousePosition (at);
    click();
    juce::Desktop::setMousePosition (RestingPoint (window));
}

/** Closes every open menu without a choice. */
inline void DismissMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
}

/** Opens a menu in a window with `open` (run on the message thread) and chooses
    the item with this text, or closes the menu without a choice when the text
    is empty. Returns the items the menu showed, or nothing when no menu could be
    used. A menu that closed before the choice because the window lost the focus
    for a moment (the window manager's doing) is opened again, up to five times.
    Test thread. */
inline std::optional<std::vector<Item>> OpenAndChoose (juce::Component& window, const std::function<void()>& open, const juce::String& text)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        FocusWindow (window, 3000); // other programs on the display may hold it for a while
        onMessageThread (open);
        if (! WaitForMenu (5000))
            continue;

        std::vector<Item> items;
        bool done = false;
        onMessageThread ([&] {
            items = OpenMenuItems();
            if (items.empty())
                return;
            if (text.isEmpty())
                DismissMenus();
            done = text.isEmpty() || Choose (text);
        });
        if (done)
            return items;
        onMessageThread ([] { DismissMenus(); });
    }
    return std::nullopt;
}

/** The items as one text: "Rename|Paste (off)|..." with " (off)" after disabled ones. */
inline juce::String Describe (const std::vector<Item>& items)
{
    juce::StringArray texts;
    for (const auto& item : items)
        texts.add (item.text + (item.enabled ? "" : " (off)"));
    return texts.joinIntoString ("|");
}

/** The open alert box with this title, or null. */
inline juce::AlertWindow* FindAlertBox (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (box->getName() == title && box->isVisible())
                return box;
    return nullptr;
}

/** Waits for the alert box with this title, presses one of its buttons and waits
    until the box has closed; false when no such box opened or it stayed open.
    Test thread. */
inline bool AnswerAlertBox (const juce::String& title, const juce::String& button, int timeoutMs = 10000)
{
    const auto isOpen = [&] { return onMessageThreadResult ([&] { return FindAlertBox (title) != nullptr; }); };
    if (! waitUntil (isOpen, timeoutMs))
        return false;
    onMessageThread ([&] { FindAlertBox (title)->triggerButtonClick (button); });
    return waitUntil ([&] { return ! isOpen(); }, timeoutMs);
}
} // namespace PopupMenuTest
