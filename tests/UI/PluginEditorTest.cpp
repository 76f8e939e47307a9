#include "UI/PluginEditor.h"

#include "ConnectedProcessorFixture.h"
#include "Core/DetachedWorker.h"
#include "DeviceTestSupport.h"
#include "Rendering.h"
#include "TestPictures.h"
#include "UI/ClippingLed.h"
#include "UI/EditorImages.h"
#include "UI/KWDWaveMeter.h"
#include "UI/ManuelOverWriteBtn.h"
#include "UI/MyImageButton.h"
#include "UI/RoundMeter.h"

#include <cmath>
#include <thread>

namespace
{
using Editor = KlangwolkendeckeEditor;

/** A real processor (beside a simulated device when a test starts one) with its editor,
    headless or in a real window. */
class EditorTest : public ConnectedProcessorFixture
{
protected:
    void TearDown() override
    {
        CloseEditor();
        ConnectedProcessorFixture::TearDown();
        // The editors' workers hold what they use and end on their own.
        EXPECT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, waitMs, "the editors' workers to end"))
            << DetachedWorker::Running() << " workers still running";
    }

    /** Opens the editor as a host does; in a real desktop window when asked. */
    void OpenEditor (bool inWindow = false)
    {
        onMessageThread ([&] {
            editor.reset (dynamic_cast<Editor*> (processor->createEditorIfNeeded()));
            if (inWindow)
            {
                editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
                editor->setVisible (true);
            }
        });
        ASSERT_NE (editor, nullptr);
    }

    void CloseEditor()
    {
        onMessageThread ([&] {
            if (editor != nullptr)
                processor->editorBeingDeleted (editor.get());
            editor.reset();
        });
    }

    void OpenEditorAndLoad (bool inWindow = false)
    {
        OpenEditor (inWindow);
        ASSERT_TRUE (WaitForPage ([] (int) { return true; }));
    }

    /** Waits until the loading page is gone and the page satisfies the condition; when it
        gives up, says what it waited for and what it saw last. */
    testing::AssertionResult WaitForPage (std::function<bool (int)> condition,
                                          const std::string& what = "the end of loading",
                                          const char* file = __builtin_FILE(),
                                          int line = __builtin_LINE())
    {
        bool loading = true;
        int page = Editor::noPage;
        const auto reached = waitUntil ([&] {
            return onMessageThreadResult ([&] {
                loading = editor->IsLoading();
                page = editor->GetDisplayState();
                return ! loading && condition (page);
            });
        },
                                        waitMs,
                                        what,
                                        file,
                                        line);
        if (reached)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "waited " << waitMs / 1000 << " s for " << what << "; saw page " << page
                                           << (loading ? ", still loading" : ", loading over");
    }

    testing::AssertionResult WaitForPage (int page, const char* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        return WaitForPage ([page] (int shown) { return shown == page; }, "page " + std::to_string (page) + " with loading over", file, line);
    }

    /** Clicks a button as the framework delivers a click, and lets the click arrive. */
    void ClickButton (std::function<juce::Button&()> button)
    {
        onMessageThread ([&] { button().triggerClick(); });
        onMessageThread ([] {});
    }

    /** Shows a page at once, as the tick would at its end. */
    void ShowPage (int page)
    {
        onMessageThread ([&] {
            editor->SetDisplayState (page);
            editor->ApplyPage();
        });
    }

    std::unique_ptr<Editor> editor;
};

/** The editor with the embedded pictures, for the tests that look at them; the others
    draw small stand-ins (TestPictures). */
class EditorPictures : public EditorTest
{
protected:
    void SetUp() override
    {
        TestPictures::UseEmbedded();
        EditorTest::SetUp();
    }
};

juce::Colour PixelAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

bool IsWhite (juce::Colour colour)
{
    return colour.getARGB() == 0xffffffff;
}

/** True when some pixel of the area is neither white nor transparent. */
bool HasDrawing (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
            if (! IsWhite (image.getPixelAt (x, y)) && image.getPixelAt (x, y).getAlpha() != 0)
                return true;
    return false;
}
} // namespace

//==============================================================================
TEST_F (EditorTest, LaysOutItsChildrenAtTheScaledPositions)
{
    OpenEditorAndLoad();

    const struct
    {
        float size;
        juce::Rectangle<int> editorBounds, knob0;
        std::vector<int> macX;
        juce::Rectangle<int> deviceLabel;
    } cases[] = {
        { 0.0f, { 0, 0, 800, 145 }, { 163, 10, 60, 60 }, { 341, 362, 382, 402, 422, 442 }, { 20, 95, 50, 50 } },
        { 0.1f, { 0, 0, 880, 159 }, { 179, 11, 66, 66 }, { 375, 398, 420, 442, 464, 486 }, { 20, 104, 50, 50 } },
        { 1.0f, { 0, 0, 1600, 290 }, { 326, 20, 120, 120 }, { 684, 726, 766, 806, 846, 886 }, { 20, 190, 50, 50 } },
        { 5.0f, { 0, 0, 4800, 870 }, { 978, 60, 360, 360 }, { 2056, 2182, 2302, 2422, 2542, 2662 }, { 20, 570, 50, 50 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        onMessageThread ([&] {
            Data().guiSize = c.size;
            editor->resized();
            EXPECT_EQ (editor->getLocalBounds(), c.editorBounds);
            EXPECT_EQ (processor->GetKnob (0)->getBounds(), c.knob0);
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ (editor->GetMacLabel (k).getX(), c.macX[(size_t) k]) << "MAC label " << k;
            EXPECT_EQ (editor->GetDeviceNumberLabel().getBounds(), c.deviceLabel);
            EXPECT_EQ (editor->GetFrontPlate().getBounds(), c.editorBounds);
            EXPECT_TRUE (processor->GetKnob (6)->getBounds().isEmpty());
        });
    }
}

TEST_F (EditorTest, ShowsTheChildrenOfEachPage)
{
    // The loading page, looked at in the call that makes the editor: the loader hands its
    // pictures over in a message of its own, which the small test pictures may post at once.
    onMessageThread ([&] {
        editor.reset (dynamic_cast<Editor*> (processor->createEditorIfNeeded()));
        editor->ApplyPage();
        EXPECT_TRUE (editor->IsLoading());
        EXPECT_TRUE (editor->GetLogoKnob().isVisible());
        EXPECT_FALSE (processor->GetKnob (0)->isVisible());
        EXPECT_FALSE (editor->GetOkButton (0).isVisible());
    });
    ASSERT_TRUE (WaitForPage ([] (int) { return true; }));

    struct Visible
    {
        bool presets, home, logo, knob, statusLabel2, addressField, ok, roundMeter, frame, lamp, powerSwitch, frontPlate, presetPage, mac, firmwareLabel;
    };
    const struct
    {
        int page;
        Visible visible;
    } cases[] = {
        { Editor::mainPage, { true, false, false, true, false, false, false, true, true, true, true, true, false, false, false } }, // no MAC known yet
        { Editor::deviceNotFoundPage, { false, false, false, false, true, true, true, false, false, false, true, false, false, false, false } },
        { Editor::presetPage, { false, true, false, false, false, false, false, false, false, false, false, true, true, false, false } },
        { Editor::firmwarePage, { false, false, true, false, false, false, false, false, false, false, false, false, false, false, true } },
        { Editor::searchingPage, { false, false, true, false, false, false, false, false, false, false, false, false, false, false, false } },
        { Editor::noPage, { true, false, false, true, false, false, false, true, true, true, true, true, false, false, false } }, // changes nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        onMessageThread ([&] {
            // Every page is reached from the main page.
            editor->GetFirmwareLabel().setVisible (false);
            editor->SetDisplayState (Editor::mainPage);
            editor->ApplyPage();
            editor->SetDisplayState (c.page);
            editor->ApplyPage();

            const auto& v = c.visible;
            EXPECT_EQ (editor->GetPresetsButton().isVisible(), v.presets);
            EXPECT_EQ (editor->GetHomeButton().isVisible(), v.home);
            EXPECT_EQ (editor->GetLogoKnob().isVisible(), v.logo);
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ (processor->GetKnob (i)->isVisible(), v.knob) << "knob " << i;
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ (editor->GetStatusLabel (i).isVisible(), v.statusLabel2 && i == 2) << "status label " << i;
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ (editor->GetIpField (i).isVisible(), v.addressField) << "address field " << i;
            EXPECT_EQ (editor->GetOkButton (0).isVisible(), v.ok);
            EXPECT_FALSE (editor->GetOkButton (1).isVisible());
            EXPECT_EQ (processor->GetRoundMeter().isVisible(), v.roundMeter);
            EXPECT_FALSE (processor->GetWaveMeter().isVisible());
            EXPECT_EQ (editor->GetFrame().isVisible(), v.frame);
            EXPECT_EQ (processor->GetLampButton().isVisible(), v.lamp);
            EXPECT_EQ (processor->GetPowerButton().isVisible(), v.powerSwitch);
            EXPECT_EQ (editor->GetFrontPlate().isVisible(), v.frontPlate);
            EXPECT_FALSE (editor->GetFrontPlateGrey().isVisible());
            EXPECT_EQ (editor->GetPresetPage().isVisible(), v.presetPage);
            EXPECT_EQ (editor->GetMacLabel (0).isVisible(), v.mac);
            EXPECT_EQ (editor->GetFirmwareLabel().isVisible(), v.firmwareLabel);
            EXPECT_FALSE (editor->GetDeviceNumberLabel().isVisible()); // one registered instance
        });
    }
}

TEST_F (EditorTest, MainPageFollowsTheSwitchTheInstanceCountAndTheDevicesIndicators)
{
    OpenEditorAndLoad();
    onMessageThread ([&] {
        editor->SetDisplayState (Editor::mainPage);
        editor->Tick();

        // Switched off: the grey plate; knobs, lamp and "Presets" disabled.
        processor->GetPowerButton().mouseDown (MouseEventAt (processor->GetPowerButton(), {}, juce::ModifierKeys::leftButtonModifier, {}));
        editor->Tick();
        EXPECT_TRUE (editor->GetFrontPlateGrey().isVisible());
        EXPECT_FALSE (editor->GetFrontPlate().isVisible());
        EXPECT_FALSE (processor->GetKnob (0)->isEnabled());
        EXPECT_FALSE (processor->GetLampButton().isEnabled());
        EXPECT_FALSE (editor->GetPresetsButton().isEnabled());
        EXPECT_TRUE (processor->GetPowerButton().isEnabled());

        processor->GetPowerButton().mouseDown (MouseEventAt (processor->GetPowerButton(), {}, juce::ModifierKeys::leftButtonModifier, {}));
        editor->Tick();
        EXPECT_TRUE (editor->GetFrontPlate().isVisible());
        EXPECT_FALSE (editor->GetFrontPlateGrey().isVisible());
        EXPECT_TRUE (processor->GetKnob (0)->isEnabled());

        // Two registered instances: the label shows this instance's id.
        Data().registeredCount = 2;
        Data().instanceId = 3;
        editor->Tick();
        EXPECT_TRUE (editor->GetDeviceNumberLabel().isVisible());
        EXPECT_EQ (editor->GetDeviceNumberLabel().getText(), "3");

        // Markers follow the knobs turned on the device; the clip LED any value but 0.
        Data().knobChangedOnDevice[1] = true;
        Data().knobValue[9] = std::numeric_limits<float>::quiet_NaN();
        editor->Tick();
        EXPECT_TRUE (editor->GetMarker (1).isVisible());
        EXPECT_FALSE (editor->GetMarker (0).isVisible());
        EXPECT_TRUE (editor->GetClipLed().isVisible());
        Data().knobValue[9] = 0.0f;
        editor->Tick();
        EXPECT_FALSE (editor->GetClipLed().isVisible());
    });
}

TEST_F (EditorTest, TimerMovesBetweenPagesAsItsEventsSay)
{
    OpenEditorAndLoad();
    // The firmware check runs once per editor and, with no device, ends on the
    // device-not-found page: it has run before the rows, so that it cannot end inside one.
    onMessageThread ([&] {
        Data().SetConnected();
        editor->Tick();
    });
    ASSERT_TRUE (WaitForPage (Editor::deviceNotFoundPage));

    // Each row runs in one go on the message thread, so neither the real timer nor the
    // processor's own search can step in between.
    const struct
    {
        const char* name;
        int from;
        std::function<void()> event;
        int to;
    } cases[] = {
        { "Presets clicked", Editor::mainPage, [this] { editor->buttonClicked (&editor->GetPresetsButton()); }, Editor::presetPage },
        { "Home clicked", Editor::presetPage, [this] { editor->buttonClicked (&editor->GetHomeButton()); }, Editor::mainPage },
        { "search ended connected", Editor::searchingPage, [this] {
             Data().SetConnected();
             Data().deviceFinderPending = false;
             editor->Tick();
         },
          Editor::mainPage },
        { "search ended not connected", Editor::searchingPage, [this] {
             Data().connected.Clear();
             Data().deviceFinderPending = false;
             editor->Tick();
         },
          Editor::deviceNotFoundPage },
        { "search still running", Editor::searchingPage, [this] {
             Data().deviceFinderPending = true;
             editor->Tick();
         },
          Editor::searchingPage },
        { "connection lost (report poll)", Editor::mainPage, [this] {
             Data().connected.Clear();
             Data().displayState = Editor::deviceNotFoundPage;
             editor->Tick();
         },
          Editor::deviceNotFoundPage },
        { "connected again", Editor::deviceNotFoundPage, [this] {
             Data().connected.Clear();
             editor->Tick();
             Data().SetConnected();
             editor->Tick();
         },
          Editor::mainPage },
        // A device that answers late does not take the preset page away from the user.
        { "search ended connected on the preset page", Editor::presetPage, [this] {
             Data().connected.Clear();
             Data().deviceFinderPending = true;
             editor->Tick();
             Data().SetConnected();
             Data().deviceFinderPending = false;
             editor->Tick();
         },
          Editor::presetPage },
        { "connection lost and back on the preset page", Editor::presetPage, [this] {
             Data().connected.Clear();
             int page = Editor::mainPage; // the report poll's switch, as it makes it
             Data().displayState.compare_exchange_strong (page, Editor::deviceNotFoundPage);
             editor->Tick();
             Data().SetConnected();
             editor->Tick();
         },
          Editor::presetPage },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        onMessageThread ([&] {
            editor->SetDisplayState (c.from);
            c.event();
            EXPECT_EQ (editor->GetDisplayState(), c.to);
            EXPECT_EQ (Data().displayState, c.to);
        });
    }
    // A real click arrives as a message and does the same.
    ClickButton ([this]() -> juce::Button& { return editor->GetPresetsButton(); });
    EXPECT_EQ (onMessageThreadResult ([&] { return editor->GetDisplayState(); }), Editor::presetPage);
}

TEST_F (EditorTest, OkTakesATypedAddressOrStartsASearch)
{
    OpenEditorAndLoad();
    const struct
    {
        const char* name;
        std::array<const char*, 4> fields;
        bool master;
        bool searchRunning;
        int page;
        const char* savedAddress;
        bool offersRequested;
    } cases[] = {
        { "full address", { "127", "0", "0", "9" }, true, false, Editor::searchingPage, "127.0.0.9", false },
        { "empty field on the master", { "127", "0", "", "9" }, true, false, Editor::searchingPage, "", false },
        { "empty field on another instance", { "127", "0", "", "9" }, false, false, Editor::searchingPage, "", true },
        { "during a search", { "127", "0", "0", "9" }, true, true, Editor::deviceNotFoundPage, "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AddressFileOf (1).deleteFile();
        ASSERT_TRUE (waitUntil ([this] { return Data().deviceSearchRunning == 0; }, waitMs));
        onMessageThread ([&] {
            Data().isMaster = c.master;
            Data().requestOffers.Clear();
            Data().SetIp ("");
            editor->SetDisplayState (Editor::deviceNotFoundPage);
            for (int i = 0; i < 4; ++i)
                editor->GetIpField (i).setText (c.fields[(size_t) i]);
        });
        const auto workersBefore = DetachedWorker::Running();

        // Handled at once: a search that fails fast would move on from page 2 before a
        // posted click could be checked. The running search is set in the same call: the
        // worker of an earlier case's search, already over, clears the flag once more as it
        // ends.
        EXPECT_EQ (onMessageThreadResult ([&] {
                       Data().deviceSearchRunning = c.searchRunning ? 1 : 0;
                       editor->buttonClicked (&editor->GetOkButton (0));
                       return editor->GetDisplayState();
                   }),
                   c.page);
        EXPECT_EQ (Data().GetIp(), c.savedAddress);
        EXPECT_EQ (SavedAddressOf (1), "") << "saved only once a device there is taken over";
        EXPECT_EQ (Data().requestOffers.IsSet(), c.offersRequested);
        if (c.searchRunning)
        {
            EXPECT_LE (DetachedWorker::Running(), workersBefore); // no second search (an earlier one may just have ended)
        }
        Data().deviceSearchRunning = c.searchRunning ? 0 : Data().deviceSearchRunning.load();
    }
    Data().isMaster = true;
}

TEST_F (EditorTest, KnobDragsReachTheHostOnlyWhileSwitchedOn)
{
    OpenEditorAndLoad();
    for (const bool deactivated : { true, false })
    {
        SCOPED_TRACE (deactivated ? "deactivated" : "active");
        const auto eventsBefore = host.Events().size();
        onMessageThread ([&] {
            Data().deactivate = deactivated;
            processor->GetKnob (2)->setValue (0.25, juce::sendNotificationSync);
        });
        EXPECT_EQ (host.Events().size() > eventsBefore, ! deactivated);
        EXPECT_EQ (processor->GetParameter (2)->get() == 0.25f, ! deactivated);
        if (! deactivated)
        {
            EXPECT_EQ (host.LastValueInGesture (2), 0.25f);
        }
        onMessageThread ([&] { processor->GetKnob (2)->setValue (0.5, juce::dontSendNotification); });
    }
}

TEST_F (EditorTest, CopiesHostAutomationExceptIntoAKnobBeingDragged)
{
    OpenEditorAndLoad();
    onMessageThread ([&] {
        editor->SetDisplayState (Editor::mainPage);
        auto& dragged = *processor->GetKnob (3);
        dragged.setValue (0.3, juce::dontSendNotification);
        dragged.startedDragging();
        processor->setParameter (3, 0.9f);
        processor->setParameter (2, 0.8f);
        editor->Tick();
        dragged.stoppedDragging();

        EXPECT_EQ (dragged.getValue(), 0.3);
        EXPECT_FALSE (Data().knobValueChanged[3].IsSet()); // taken and dropped
        EXPECT_NEAR (processor->GetKnob (2)->getValue(), 0.8, 1e-6);
    });
}

TEST_F (EditorTest, KnobResolutionAndFramePeriodFollowTheSettings)
{
    OpenEditorAndLoad();
    onMessageThread ([&] {
        editor->SetDisplayState (Editor::mainPage);
        const double deviceValue = 200.0 / 255.0; // on no step
        for (int k = 0; k < 6; ++k)
            processor->SetKnobSlider (k, deviceValue, juce::dontSendNotification);

        // The resolution is the step of a person's moves; the knobs stay where they are, and
        // a value the host sets afterwards is taken as it is.
        Data().knobResolution = 1000.0f;
        Data().knobResolutionChanged.Raise();
        editor->Tick();
        for (int k = 0; k < 6; ++k)
        {
            EXPECT_DOUBLE_EQ (processor->GetKnob (k)->GetStep(), 0.1);
            EXPECT_EQ (processor->GetKnob (k)->getValue(), deviceValue);
        }
        processor->setParameter (1, 0.25098f);
        editor->Tick();
        EXPECT_EQ (processor->GetKnob (1)->getValue(), (double) 0.25098f);
        EXPECT_EQ (processor->getParameter (1), 0.25098f);

        Data().SetFps (60);
        editor->Tick();
        EXPECT_EQ (editor->GetTimerPeriodMs(), 16);
    });
}

//==============================================================================
TEST_F (EditorPictures, ScreenshotShowsEachPage)
{
    OpenEditorAndLoad (true);
    const auto snapshot = [this] (int page, bool deactivated) {
        return onMessageThreadResult ([&] {
            Data().deactivate = deactivated;
            Data().deactivateChanged.Raise();
            editor->SetDisplayState (page);
            editor->Tick();
            return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        });
    };
    const auto knob0 = onMessageThreadResult ([&] { return processor->GetKnob (0)->getBounds(); });
    const auto logo = onMessageThreadResult ([&] { return editor->GetLogoKnob().getBounds(); });

    const auto main = snapshot (Editor::mainPage, false);
    EXPECT_TRUE (HasDrawing (main, knob0));
    EXPECT_FALSE (IsGrey (PixelAt (main, 600, 10)));

    const auto grey = snapshot (Editor::mainPage, true);
    EXPECT_TRUE (IsGrey (PixelAt (grey, 600, 10)));

    const auto notFound = snapshot (Editor::deviceNotFoundPage, false);
    EXPECT_TRUE (IsWhite (PixelAt (notFound, 5, 5)));
    const auto status = onMessageThreadResult ([&] { return editor->GetStatusLabel (2).getBounds(); });
    EXPECT_TRUE (HasDrawing (notFound, status.withHeight (status.getHeight() / 2))); // "I couldn't find my best friend..."
    EXPECT_TRUE (HasDrawing (notFound, { 396, 11, 88, 88 }));                        // the sad face

    Data().deviceFinderPending = true; // a search runs
    const auto searching = snapshot (Editor::searchingPage, false);
    const auto field = onMessageThreadResult ([&] { return editor->GetIpField (0).getBounds(); });
    EXPECT_TRUE (IsWhite (PixelAt (searching, 5, 5)));
    EXPECT_TRUE (IsWhite (PixelAt (searching, field.getX(), field.getY()))); // no address entry
    EXPECT_TRUE (HasDrawing (searching, logo));
    EXPECT_FALSE (HasDrawing (searching, knob0));

    const auto presets = snapshot (Editor::presetPage, false);
    EXPECT_TRUE (HasDrawing (presets, onMessageThreadResult ([&] { return editor->GetHomeButton().getBounds(); })));
}

//==============================================================================
TEST_F (EditorTest, OpensOnAConnectedInstanceWithTheDevicesKnobsAndFollowsTheConnection)
{
    StartDevice();
    ConnectAndSettle();
    OpenEditorAndLoad (true);
    ASSERT_TRUE (WaitForPage (Editor::mainPage));

    // GridRows: PreDelay, Density and Decay at 0, Mix, Input and Size at 255 of 0..255.
    const float expected[] = { 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f };
    onMessageThread ([&] {
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_TRUE (processor->GetKnob (i)->isShowing()) << i;
            EXPECT_EQ ((float) processor->GetKnob (i)->getValue(), expected[i]) << i;
        }
    });

    // The device's MAC address, asked off the message thread.
    EXPECT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return editor->GetMacLabel (5).getText(); }) == "5 E"; }, waitMs));
    const auto mac = onMessageThreadResult ([&] {
        juce::StringArray texts;
        for (int k = 0; k < 6; ++k)
            texts.add (editor->GetMacLabel (k).getText());
        return texts.joinIntoString (",");
    });
    EXPECT_EQ (mac, "0 0,1 A,2 B,3 C,4 D,5 E");
    EXPECT_TRUE (onMessageThreadResult ([&] { editor->Tick(); return editor->GetMacLabel (0).isVisible(); }));

    // Silenced: the instance counts as disconnected and the page says so.
    DeviceSim::DeviceFaults gone;
    gone.refusing = true;
    gone.zeroByteDatagrams = true;
    device->SetFaults (gone);
    ASSERT_TRUE (WaitForPage (Editor::deviceNotFoundPage));
    EXPECT_FALSE (Data().connected.IsSet());

    // Back: the user confirms with OK (an empty address field searches), the device is found again.
    device->SetFaults ({});
    ClickButton ([this]() -> juce::Button& { return editor->GetOkButton (0); });
    ASSERT_TRUE (WaitForPage (Editor::mainPage));
    EXPECT_TRUE (Data().connected.IsSet());
}

TEST_F (EditorTest, EveryWayToAnotherDeviceTakesItOverWhole)
{
    // Two devices of one serial (the search accepts either) with their own MAC, knob values
    // and report port. The editor shows the device of the moment.
    const auto loopback = LoopbackAsAdapter();
    auto otherRows = GridRows();
    otherRows[2].value = 204; // PreDelay 0.8
    otherRows[4].value = 51;  // Density 0.2
    DeviceSim::DeviceConfig otherConfig;
    otherConfig.address = "127.0.0.3";
    otherConfig.reportPort = reportPort + 1;
    otherConfig.rows = otherRows;
    otherConfig.identity.mac = "00:1A:2B:3C:4D:6F";
    DeviceSim::DeviceSimulator other (otherConfig);
    ASSERT_TRUE (other.Start()) << other.GetError();

    StartDevice();
    ConnectAndSettle();
    OpenEditorAndLoad();
    ASSERT_TRUE (WaitForPage (Editor::mainPage));

    const auto search = [this] (std::string typedAddress) {
        std::thread ([&] {
            KlangwolkendeckeProcessor::DeviceSearchThread (processor->ShareProfile(), processor->ShareTcpip(), processor->ShareBroadcast(), processor->ShareGlobalData(), typedAddress);
        }).join();
    };
    const struct
    {
        const char* way;
        DeviceSim::DeviceSimulator* target;
        std::function<void()> takeOver;
    } cases[] = {
        { "pop-up menu", &other, [this] { Data().TakeOverDevice ("127.0.0.3"); } },
        { "dialog choice", device.get(), [this] { Data().ChooseDevice ("127.0.0.2"); } },
        { "typed address", &other, [&] { search ("127.0.0.3"); } },
        { "search", device.get(), [&] {
             // The device of the moment is gone: the saved address fails, the broadcast finds the other.
             DeviceSim::DeviceFaults gone;
             gone.refusing = true;
             gone.ignoreDiscovery = true;
             other.SetFaults (gone);
             search ({});
         } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.way);
        const auto& config = c.target->GetConfig();
        onMessageThread ([&] { c.takeOver(); });

        // The new device's knobs are adopted from its own reports (on its own port), and its MAC shows.
        const auto preDelay = config.rows[2].value / 255.0f;
        const auto density = config.rows[4].value / 255.0f;
        const auto lastMacPair = juce::String::charToString (config.identity.mac[15]) + " " + juce::String::charToString (config.identity.mac[16]);
        EXPECT_TRUE (waitUntil ([&] {
            return processor->GetTcpip().GetIp() == config.address && std::abs (KnobValue (0) - preDelay) < 0.006f
                   && std::abs (KnobValue (1) - density) < 0.006f
                   && onMessageThreadResult ([&] { return editor->GetMacLabel (5).getText(); }) == lastMacPair;
        },
                                waitMs))
            << "knobs " << KnobValue (0) << ", " << KnobValue (1) << ", MAC " << onMessageThreadResult ([&] { return editor->GetMacLabel (5).getText(); });
        EXPECT_EQ (Data().reportPort, config.reportPort);
        EXPECT_TRUE (Data().connected.IsSet());
        EXPECT_EQ (SavedAddressOf (1), config.address);
    }

    // Taking a device over changes nothing on it.
    EXPECT_TRUE (KnobPaths().empty()) << KnobPaths().front();
    EXPECT_TRUE (other.GetKnobRequests().empty()) << other.GetKnobRequests().front().path;
}

TEST_F (EditorTest, FirmwareCheckShowsItsNoticeOrKeepsTheDeviceNotFoundPage)
{
    const struct
    {
        const char* name;
        const char* version;
        bool notFound;
        int pageAfterCheck;
        bool noticeShown;
    } cases[] = {
        { "older firmware", "1.4.999", false, Editor::firmwarePage, true },
        { "current firmware", "1.5.000", false, Editor::mainPage, false },
        { "no answer", "1.5.000", true, Editor::deviceNotFoundPage, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DeviceSim::DeviceConfig config;
        config.reportPort = reportPort;
        config.rows = GridRows();
        config.identity.firmwareVersion = c.version;
        if (c.notFound)
        {
            config.faults.notFound = true;
            config.faults.faultPage = "/dinfo";
        }
        device = std::make_unique<DeviceSim::DeviceSimulator> (config);
        ASSERT_TRUE (device->Start()) << device->GetError();
        Connect();
        ASSERT_TRUE (WaitForFirstReport());

        OpenEditor();
        ASSERT_TRUE (WaitForPage (c.pageAfterCheck));
        onMessageThread ([&] {
            // Without a notice the label is there but empty.
            EXPECT_EQ (editor->GetFirmwareLabel().getText().isNotEmpty(), c.noticeShown);
            EXPECT_TRUE (editor->GetFirmwareLabel().isVisible() || ! c.noticeShown);
        });
        if (c.noticeShown)
        {
            // The notice gives way to the main page; the label stays.
            ASSERT_TRUE (WaitForPage (Editor::mainPage));
            EXPECT_TRUE (onMessageThreadResult ([&] { return editor->GetFirmwareLabel().isVisible(); }));
        }
        // A failed check is not overridden by the end of loading.
        if (c.pageAfterCheck == Editor::deviceNotFoundPage)
        {
            EXPECT_EQ (onMessageThreadResult ([&] { editor->Tick(); return editor->GetDisplayState(); }), Editor::deviceNotFoundPage);
        }

        CloseEditor();
        TearDown();
        SetUp();
    }
}

TEST_F (EditorTest, OpensClosesAndReopensWhileItsWorkersRun)
{
    DeviceSim::DeviceFaults slow;
    slow.slowAnswerMs = 1500;
    slow.faultPage = "/dinfo";
    StartDevice (GridRows(), slow);
    Connect();
    ASSERT_TRUE (WaitForFirstReport());

    // Closed at once, after a tick (the firmware check started), and after loading.
    std::vector<std::weak_ptr<EditorWorkers>> workers;
    for (const int ticks : { 0, 1, 2 })
    {
        SCOPED_TRACE (ticks);
        OpenEditor (true);
        onMessageThread ([&] {
            workers.push_back (editor->ShareWorkers());
            for (int i = 0; i < ticks; ++i)
                editor->Tick();
        });
        if (ticks == 2)
        {
            ASSERT_TRUE (WaitForPage ([] (int) { return true; }));
        }
        CloseEditor();
    }

    // What the closed editors' workers still do touches nothing of theirs.
    OpenEditorAndLoad (true);
    ASSERT_TRUE (WaitForPage (Editor::mainPage));
    onMessageThread ([&] { workers.push_back (editor->ShareWorkers()); });
    CloseEditor();
    EXPECT_TRUE (waitUntil ([&] { return std::all_of (workers.begin(), workers.end(), [] (auto& w) { return w.expired(); }); }, waitMs));
}

TEST_F (EditorTest, SecondEditorDecodesNoPictureAgain)
{
    OpenEditorAndLoad();
    const auto decoded = processor->ShareEditorImages()->DecodeCount();
    EXPECT_EQ (decoded, 10); // six of the editor, the meter face and the four button pictures
    CloseEditor();

    auto second = std::make_unique<KlangwolkendeckeProcessor*> (nullptr);
    onMessageThread ([&] { *second = new KlangwolkendeckeProcessor(); });
    std::unique_ptr<Editor> secondEditor;
    onMessageThread ([&] { secondEditor.reset (dynamic_cast<Editor*> ((*second)->createEditorIfNeeded())); });
    OpenEditorAndLoad();
    ASSERT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return ! secondEditor->IsLoading(); }); }, waitMs));

    EXPECT_EQ (processor->ShareEditorImages()->DecodeCount(), decoded);
    EXPECT_EQ (processor->ShareEditorImages(), (*second)->ShareEditorImages());
    onMessageThread ([&] {
        (*second)->editorBeingDeleted (secondEditor.get());
        secondEditor.reset();
        delete *second;
    });
}

TEST_F (EditorTest, InstanceNumberStaysOffThePresetBrowser)
{
    // The second instance of the host shows its number on its main page.
    std::unique_ptr<KlangwolkendeckeProcessor> second;
    std::unique_ptr<Editor> secondEditor;
    onMessageThread ([&] {
        second = std::make_unique<KlangwolkendeckeProcessor>();
        secondEditor.reset (dynamic_cast<Editor*> (second->createEditorIfNeeded()));
        secondEditor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        secondEditor->setVisible (true);
    });
    ASSERT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return ! secondEditor->IsLoading(); }); }, waitMs));

    // A page change, then a new size, whose layout brings the number to the front.
    const auto numberShownOn = [&] (int page) {
        return onMessageThreadResult ([&] {
            secondEditor->SetDisplayState (page);
            secondEditor->ApplyPage();
            secondEditor->resized();
            const auto& number = secondEditor->GetDeviceNumberLabel();
            EXPECT_EQ (number.getText(), "2");
            return number.isShowing();
        });
    };
    EXPECT_TRUE (numberShownOn (Editor::mainPage));
    EXPECT_FALSE (numberShownOn (Editor::presetPage));
    EXPECT_TRUE (numberShownOn (Editor::mainPage));

    onMessageThread ([&] {
        second->editorBeingDeleted (secondEditor.get());
        secondEditor.reset();
        second.reset();
    });
}

TEST_F (EditorPictures, FirstFrameShowsTheFrontPlateWhileThePicturesLoad)
{
    onMessageThread ([&] {
        editor.reset (dynamic_cast<Editor*> (processor->createEditorIfNeeded()));
        ASSERT_TRUE (editor->IsLoading());
        const auto frame = Snapshot (*editor);
        const auto plate = editor->GetFrontPlate().GetImage();
        ASSERT_EQ (plate.getBounds(), editor->getLocalBounds()) << "made at the editor's size";
        // Points the logo does not cover.
        for (auto [x, y] : { std::pair { 20, 20 }, std::pair { 100, 140 }, std::pair { 800, 100 } })
            EXPECT_EQ (frame.getPixelAt (x, y), plate.getPixelAt (x, y)) << x << ", " << y;
    });
}

TEST_F (EditorPictures, PicturesAreMadeAgainForANewGuiSizeWhileTheOldOnesServe)
{
    OpenEditorAndLoad();
    const auto sizes = [&] {
        return onMessageThreadResult ([&] {
            return std::pair { editor->GetFrontPlate().GetImage().getWidth(), processor->GetKnob (0)->GetFilmstrip().getWidth() };
        });
    };
    EXPECT_EQ (sizes(), (std::pair { 880, 66 }));

    onMessageThread ([&] {
        processor->GetGlobalData().guiSize = 1.0f;
        editor->resized();
        EXPECT_EQ (editor->GetFrontPlate().GetImage().getWidth(), 880) << "the old ones serve meanwhile";
    });
    EXPECT_TRUE (waitUntil ([&] { return sizes() == std::pair { 1600, 120 }; }, waitMs));
}
