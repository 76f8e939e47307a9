#include "DeviceChoiceDialog.h"

#include "Core/GlobalData.h"
#include "Core/ProductProfile.h"
#include "FocusRingLookAndFeel.h"
#include "MessageBoxes.h"

namespace
{
const char* const listName = "device";
constexpr int okValue = 1;
constexpr int cancelValue = 0;

juce::String Title (DeviceChoiceDialog::Kind kind, const juce::String& product)
{
    if (kind == DeviceChoiceDialog::Kind::whereIsMyDevice)
        return "Where is my " + product;
    return "More then one device found";
}

juce::String Message (DeviceChoiceDialog::Kind kind, const juce::String& product)
{
    switch (kind)
    {
        case DeviceChoiceDialog::Kind::moreThanOneDevice:
            return "More then one device was found, please choose one";
        case DeviceChoiceDialog::Kind::allOccupied:
            return "All " + product + " are occupied, but if u want u can connect again on one of these :";
        case DeviceChoiceDialog::Kind::whereIsMyDevice:
            return "The " + product + " which you normally take couldn't be found, but there are were more than those found. Do you want to connect with one of them? ";
    }
    return {};
}
} // namespace

DeviceChoiceDialog::DeviceChoiceDialog (Kind kindToShow,
                                        std::shared_ptr<GlobalData> globalDataToUse,
                                        const ProductProfile& profile,
                                        juce::LookAndFeel* lookAndFeel)
    : kind (kindToShow),
      globalData (std::move (globalDataToUse))
{
    const auto product = juce::String (profile.productName);
    window = std::make_unique<juce::AlertWindow> (Title (kind, product), Message (kind, product), juce::MessageBoxIconType::NoIcon);
    if (lookAndFeel != nullptr)
        window->setLookAndFeel (lookAndFeel);

    ReadRows();
    juce::StringArray texts;
    for (const auto& row : rows)
        texts.add (row.text);
    window->addComboBox (listName, texts, {});

    // Enter is not OK's shortcut: a shortcut clicks on the key's release whatever control has
    // the focus, also after Enter on Cancel. Enter acts on the focused control instead.
    window->addButton ("OK", okValue);
    if (kind == Kind::whereIsMyDevice)
        window->addButton ("Cancel", cancelValue, juce::KeyPress (juce::KeyPress::escapeKey));

    PrepareKeyboard();
}

void DeviceChoiceDialog::PrepareKeyboard()
{
    // Tab order: the list, OK, Cancel. The focus starts on the list, where the arrow keys
    // move the selection, and Enter there is OK with the row it shows (the list itself
    // would open its pop-up instead). Escape cancels (the window's own Escape would end a
    // modal state the window has not).
    auto* list = window->getComboBoxComponent (listName);
    list->setExplicitFocusOrder (1);
    ShowsKeyboardFocus (*list);
    list->addKeyListener (this);
    window->setEscapeKeyCancels (false);
    window->addKeyListener (this);
    int order = 2;
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            button->setExplicitFocusOrder (order++);
            ShowsKeyboardFocus (*button);
        }
}

bool DeviceChoiceDialog::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        Answer (cancelValue);
        return true;
    }
    if (! key.isKeyCode (juce::KeyPress::returnKey) || origin != window->getComboBoxComponent (listName))
        return false;
    window->triggerButtonClick ("OK");
    return true;
}

void DeviceChoiceDialog::componentVisibilityChanged (juce::Component& component)
{
    if (! component.isVisible())
        Answer (cancelValue);
}

void DeviceChoiceDialog::Answer (int value)
{
    if (finished || resultReady)
        return;
    result = value;
    resultReady = true;
}

DeviceChoiceDialog::~DeviceChoiceDialog()
{
    // Destroyed with its editor: a result that is in still counts, anything else cancels.
    if (! finished && ! resultReady)
        result = cancelValue;
    Finish();
    window->getComboBoxComponent (listName)->removeKeyListener (this);
    window->removeKeyListener (this);
    window->removeComponentListener (this);
    window->setLookAndFeel (nullptr);
}

void DeviceChoiceDialog::ReadRows()
{
    // Every instance lists what its own search or hand-out filled in.
    const auto count = juce::jlimit (0, 98, globalData->broadcastCount.load());
    for (int i = 1; i <= count; ++i)
    {
        const auto address = globalData->broadcastIps.Get (i);
        if (kind != Kind::whereIsMyDevice)
        {
            rows.push_back ({ juce::String (address), address });
            continue;
        }
        rows.push_back ({ "Device Name : " + juce::String (globalData->choiceDeviceNames.Get (i - 1)) + " Serial : "
                              + juce::String (globalData->choiceNames.Get (i)) + " Ip : " + juce::String (address),
                          address });
    }
}

void DeviceChoiceDialog::Show()
{
    globalData->choicePending.Raise();

    // Without modal state, so that a host closing the editor meanwhile deletes it at once; the
    // window and its buttons belong to this dialog, which notes their answer for Finish.
    MessageBoxes::ShowWithoutModalState (*window, [this] (int value) { Answer (value); });
    window->addComponentListener (this);
}

void DeviceChoiceDialog::Finish()
{
    if (std::exchange (finished, true))
        return;
    resultReady = false;

    const auto chosen = window->getComboBoxComponent (listName)->getSelectedItemIndex();
    if (result == okValue && chosen >= 0 && chosen < (int) rows.size() && ! rows[(size_t) chosen].address.empty())
        globalData->ChooseDevice (rows[(size_t) chosen].address);
    else
        globalData->CancelChoice();

    window->setVisible (false);
}
