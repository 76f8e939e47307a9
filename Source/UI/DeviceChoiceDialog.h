#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

class GlobalData;
struct ProductProfile;

/** One of the editor's list dialogs through which the user picks a device when the search or
    the hand-out cannot decide: "More then one device found" (several devices, or all of them
    occupied) and "Where is my <product>" (the saved device is missing, others answered).

    The list is copied from GlobalData when the dialog opens, and OK takes the device of the
    chosen row of that copy (the master's device check rewrites the lists under an open
    dialog). OK with a device takes it over (GlobalData::ChooseDevice); every other end
    (Cancel, Escape, an empty list, the dialog destroyed before it was answered) takes the
    cancel path (GlobalData::CancelChoice), so nothing waits for it for ever. By keyboard the
    focus starts on the list (arrow keys move its selection), Tab goes on to OK and Cancel,
    Enter is OK with the selected row unless Cancel has the focus, and Escape cancels; the
    focused control shows a ring when the window's look and feel draws one. The result
    arrives through the window's buttons (the window has no modal state: a host may close the
    editor with the dialog open, and the dialog goes with it at once) and is acted on by
    Finish. Message thread. */
class DeviceChoiceDialog : private juce::KeyListener,
                           private juce::ComponentListener
{
public:
    enum class Kind
    {
        moreThanOneDevice,
        allOccupied,
        whereIsMyDevice
    };

    struct Row
    {
        juce::String text;
        std::string address;
    };

    DeviceChoiceDialog (Kind kindToShow,
                        std::shared_ptr<GlobalData> globalDataToUse,
                        const ProductProfile& profile,
                        juce::LookAndFeel* lookAndFeel);

    /** Takes the cancel path unless the dialog was answered or superseded. */
    ~DeviceChoiceDialog() override;

    /** Raises GlobalData::choicePending and shows the window in front, the first row
        preselected. */
    void Show();

    /** True once the window was dismissed and Finish has still to act on it. */
    bool IsResultReady() const noexcept { return resultReady; }

    /** Acts on the result (OK with a row: the device is chosen; anything else: cancelled) and
        hides the window. Does nothing a second time. */
    void Finish();

    /** Ends the dialog without an effect: a newer dialog of the same owner carries the
        pending choice on. */
    void Supersede() noexcept { finished = true; }

    juce::AlertWindow& GetWindow() noexcept { return *window; }
    const std::vector<Row>& GetRows() const noexcept { return rows; }
    Kind GetKind() const noexcept { return kind; }

private:
    void ReadRows();
    void PrepareKeyboard();

    /** Enter on the list: OK with the row the list shows; Escape anywhere: cancelled. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    /** The window hidden by anything but Finish: cancelled. */
    void componentVisibilityChanged (juce::Component& component) override;

    /** Notes the first answer for Finish. */
    void Answer (int value);

    const Kind kind;
    std::shared_ptr<GlobalData> globalData;
    std::vector<Row> rows;
    std::unique_ptr<juce::AlertWindow> window;
    int result = 0;
    bool resultReady = false;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceChoiceDialog)
};
