/*
 * Exercises the option controls, addressed by name, together with the settings that their handlers
 * write. The fixture installs the handlers before each test and gives them a newly built context
 * per event, so a test can change the run flags in between. A test acts on a control as a user
 * would, then looks at that control, the ones tied to it, the stored settings and the noted calls.
 * Cancelling a page works from a snapshot: load the controls from the settings, take the snapshot
 * with ReadAddOptions or ReadExtractOptions, make changes, then apply the snapshot back.
 */
#include "options/OptionReaders.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace option_model_tests {

namespace {

// Notes the routines of other features that the option routines call.
class NotingServices : public OptionsServices {
public:
    // Kept in the order of the calls, since tests look at the last entry, count one name or expect
    // none at all. Captions go to their own field, so a caption update cannot hide the entry a
    // test is looking for.
    std::vector<std::string> calls;
    std::string caption;
    void SetArchiveFormatUI(const std::string& format) override {
        calls.push_back("SetArchiveFormatUI " + format);
    }
    void ClearPendingTwoStepExtraction() override { calls.push_back("ClearPendingTwoStep"); }
    void SetMainWindowCaption(const std::string& text) override { caption = text; }
    void cbAdvfAddClick() override { calls.push_back("cbAdvfAddClick"); }
};

class OptionModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handlers get a function and not a finished context. The context holds copies of the
        // two run flags, so one built here would miss a later change to interactive or updating.
        InstallOptionHandlers(options.controls, [this] { return Context(); });
    }
    OptionsContext Context() {
        OptionsContext context{settings, options, services, language};
        context.interactiveRun = interactive;
        context.updatingOpenArchive = updating;
        return context;
    }
    OptionControls& c() { return options.controls; }

    Settings settings;
    OptionsState options;
    NotingServices services;
    LanguageState language;
    bool interactive = true;
    bool updating = false;
};

TEST_F(OptionModelTest, VolumeChoiceShowsSizeFieldsAndLocksMail) {
    const struct {
        int choice;
        bool sizeShown;
        bool mailEnabled;
    } cases[] = {{0, false, true}, {1, true, false}, {3, false, false}, {13, false, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.choice);
        // Each case starts from choice 0, which gives the mail box back after a case that locked
        // it.
        c().UserSetIndex("cbSplit", 0);
        // Checked beforehand, so that a locking choice can be seen to clear the check as well as
        // disable the box.
        c().SetChecked("CheckBoxMailAdd", true);
        ASSERT_FALSE(c().Hidden("CheckBoxMailKeep"));
        c().UserSetIndex("cbSplit", test.choice);
        // The size fields belong to choice 1 alone, while each choice other than 0 tried here
        // locks the mail boxes.
        EXPECT_EQ(!c().Hidden("SpinEditSplit"), test.sizeShown);
        EXPECT_EQ(!c().Hidden("ComboBoxSplit"), test.sizeShown);
        EXPECT_EQ(c().Enabled("CheckBoxMailAdd"), test.mailEnabled);
        EXPECT_EQ(c().Checked("CheckBoxMailAdd"), test.mailEnabled);
        EXPECT_EQ(c().Hidden("CheckBoxMailKeep"), !test.mailEnabled);
        EXPECT_EQ(settings.SpanningMode, test.choice);
    }
}

TEST_F(OptionModelTest, CustomVolumeSizeAndUnitAreStored) {
    c().UserSetIndex("cbSplit", 1);
    c().UserSetValue("SpinEditSplit", 5);
    c().UserSetIndex("ComboBoxSplit", 2);
    EXPECT_EQ(settings.SpanningMode, 1);
    EXPECT_EQ(settings.SpanningSize, 5);
    EXPECT_EQ(settings.SpanningUnit, 2);
    // The value is raised to 1 before it is stored, so control and setting agree and a volume size
    // of 0 never reaches the settings.
    c().UserSetValue("SpinEditSplit", 0); // below the range
    EXPECT_EQ(c().Value("SpinEditSplit"), 1);
    EXPECT_EQ(settings.SpanningSize, 1);
}

TEST_F(OptionModelTest, SharedOptionsFollowEachOtherBothWays) {
    // The archive page and the extract page each have a list for one setting. A change on either
    // must reach the other, or the page shown later would display an outdated choice.
    c().UserSetIndex("cbDeleteInputModeAdd", 2);
    EXPECT_EQ(c().Index("cbDeleteInputModeExt"), 2);
    EXPECT_EQ(settings.DeletionMode, 2);
    c().UserSetIndex("cbDeleteInputModeExt", 3);
    EXPECT_EQ(c().Index("cbDeleteInputModeAdd"), 3);
    EXPECT_EQ(settings.DeletionMode, 3);

    for (auto [box, twin] :
         {std::pair{"CheckBoxsns", "CheckBoxsnsExt"}, std::pair{"CheckBoxsnsExt", "CheckBoxsns"},
          std::pair{"CheckBoxsni", "CheckBoxsniExt"}, std::pair{"CheckBoxsniExt", "CheckBoxsni"}}) {
        SCOPED_TRACE(box);
        const bool wanted = !c().Checked(box);
        c().UserSetChecked(box, wanted);
        EXPECT_EQ(c().Checked(twin), wanted);
    }
    // Each option was flipped twice, once from either page, so both settings are back at their
    // starting values.
    EXPECT_EQ(settings.StoreAltStreams, 1);
    EXPECT_EQ(settings.StoreNtSecurity, 0);
}

TEST_F(OptionModelTest, DeleteBoxesShowTheirModeList) {
    for (auto [box, list] : {std::pair{"CheckBoxDeleteInputAdd", "cbDeleteInputModeAdd"},
                             std::pair{"CheckBoxDeleteInputExt", "cbDeleteInputModeExt"}}) {
        SCOPED_TRACE(box);
        EXPECT_TRUE(c().Hidden(list));
        c().UserSetChecked(box, true);
        EXPECT_FALSE(c().Hidden(list));
        c().UserSetChecked(box, false);
        EXPECT_TRUE(c().Hidden(list));
    }
}

TEST_F(OptionModelTest, KdfChoiceRewritesWorkloadCaptionsAndKeepsTheChoice) {
    // The workload is picked before the KDF type, because the type change replaces all captions of
    // the workload list and must not lose the selected index 5.
    c().UserSetIndex("ComboBoxKIVKDFw", 5);
    c().UserSetIndex("ComboBoxKIVKDF", 1);
    const auto& hybrid = c().Get("ComboBoxKIVKDFw").items;
    // Type 1 shows memory and rounds together, type 2 below rounds alone and type 0 memory alone.
    // The position in the list keeps its meaning across the types, so the stored index stays
    // valid.
    ASSERT_EQ(hybrid.size(), 8u);
    EXPECT_EQ(hybrid[0], "64 MB RAM + Default");
    EXPECT_EQ(hybrid[1], "128 MB RAM +200K KDF rounds");
    EXPECT_EQ(hybrid[4], "1 GB RAM (p=1) +2M KDF rounds");
    EXPECT_EQ(hybrid[7], "1 GB RAM (p=8) +25M KDF rounds");
    EXPECT_EQ(c().Index("ComboBoxKIVKDFw"), 5);
    EXPECT_EQ(settings.KivKdfType, 1);
    EXPECT_EQ(settings.KivKdfWorkLoad, 5);

    c().UserSetIndex("ComboBoxKIVKDF", 2);
    EXPECT_EQ(c().Get("ComboBoxKIVKDFw").items[0], "Default");
    EXPECT_EQ(c().Get("ComboBoxKIVKDFw").items[6], "+10M KDF rounds");
    c().UserSetIndex("ComboBoxKIVKDF", 0);
    EXPECT_EQ(c().Get("ComboBoxKIVKDFw").items[3], "512 MB RAM (r=8, p=1)");
    EXPECT_EQ(c().Index("ComboBoxKIVKDFw"), 5);
}

TEST_F(OptionModelTest, QuadAndPaqVariants) {
    const struct {
        int item;
        const char* word;
        bool bcmListShown;
        bool maxEnabled;
    } quad[] = {{0, "quad", false, true}, {1, "balz", false, true}, {2, "bcm", true, false}};
    for (const auto& test : quad) {
        SCOPED_TRACE(test.word);
        // Another item is selected first so that the next line is a real change: item 2 is reached
        // from 0, the others from 2. For these radio groups the plain SetIndex is enough to set
        // off the handler.
        c().SetIndex("RadioGroupQuad", test.item == 2 ? 0 : 2);
        c().SetIndex("RadioGroupQuad", test.item);
        EXPECT_EQ(options.FormatWord, test.word);
        EXPECT_EQ(!c().Hidden("ComboBoxBCMSolid"), test.bcmListShown);
        EXPECT_EQ(!c().Hidden("Labelbcmblock"), test.bcmListShown);
        EXPECT_EQ(c().Enabled("CheckBoxQuadMax"), test.maxEnabled);
    }
    const struct {
        int item;
        const char* word;
        bool threads;
    } paq[] = {{0, "lpaq8", false}, {1, "paq8o", false}, {2, "zpaq", true}};
    for (const auto& test : paq) {
        SCOPED_TRACE(test.word);
        // The same detour as above. FormatWord is shared by both groups, so whichever was changed
        // last decides it.
        c().SetIndex("RadioGroupPaq", test.item == 2 ? 0 : 2);
        c().SetIndex("RadioGroupPaq", test.item);
        EXPECT_EQ(options.FormatWord, test.word);
        EXPECT_EQ(c().Enabled("ComboBoxPAQThreads"), test.threads);
        EXPECT_EQ(c().Enabled("LabelPAQThreads"), test.threads);
        EXPECT_EQ(settings.PaqFamily, test.item);
    }
}

TEST_F(OptionModelTest, ExtractNamingCaption) {
    // The new folder box decides first. With it on, the smart flag picks between the two folder
    // captions and the rest is ignored. With it off, two-step extraction gives plain "Extract",
    // and only without that does the overwrite choice show, as in the fourth row, where 3 means
    // overwriting.
    const struct {
        bool newFolder;
        uint8_t smart;
        bool twoStep;
        int overwrite;
        const char* caption;
    } cases[] = {{true, 1, true, 0, "Smart new folder"},
                 {true, 0, false, 0, "Extract in new folder"},
                 {false, 1, true, 3, "Extract"},
                 {false, 1, false, 3, "Overwrite existing files"},
                 {false, 0, false, 1, "Auto rename extracted files"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.caption);
        settings.RemoveLoneTopFolder = test.smart;
        c().SetIndex("ComboBoxOverwrite", test.overwrite);
        c().UserSetChecked("CheckBoxrelative", test.twoStep);
        // The box is put to the opposite state and then to the wanted one, so its handler runs
        // last, after the smart flag, overwrite choice and two-step box are in place.
        c().UserSetChecked("CheckBoxFolder", !test.newFolder);
        c().UserSetChecked("CheckBoxFolder", test.newFolder);
        EXPECT_EQ(services.caption, test.caption);
        OptionsContext context = Context();
        // The caption sent to the window and the one computed on request must agree.
        EXPECT_EQ(GetExtractNamingCaption(context), test.caption);
    }
}

TEST_F(OptionModelTest, ClearingTwoStepDisablesTheWorkFolderLinkAndForgetsThePendingMove) {
    EXPECT_TRUE(c().Enabled("Labelsetwork"));
    c().UserSetChecked("CheckBoxrelative", false);
    EXPECT_FALSE(c().Enabled("Labelsetwork"));
    EXPECT_EQ(settings.TwoStepExtraction, 0);
    // The most recent noted call shows that a move still waiting from an earlier two-step
    // extraction is dropped along with the option.
    EXPECT_EQ(services.calls.back(), "ClearPendingTwoStep");
    c().UserSetChecked("CheckBoxrelative", true);
    EXPECT_TRUE(c().Enabled("Labelsetwork"));
}

TEST_F(OptionModelTest, FormatChoiceIsRememberedOnlyInAnInteractiveRunOrFromTheShell) {
    const struct {
        bool interactive;
        bool fromShell;
        bool stored;
    } cases[] = {{true, false, true}, {false, false, false}, {false, true, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.interactive << test.fromShell);
        interactive = test.interactive;
        options.ArchivePageFromShell = test.fromShell;
        // Put back to 0 in each round, otherwise the 15 stored by the first case would make the
        // second look stored too.
        settings.LastArchiveFormat = 0;
        // After the first round the list already stands at 15, so the handler has to run for a
        // choice that changes nothing: the third case could not store 15 again without it.
        c().UserSetIndex("cbType", 15);
        EXPECT_EQ(settings.LastArchiveFormat, test.stored ? 15 : 0);
        EXPECT_EQ(services.calls.back(), "SetArchiveFormatUI ZIP");
    }
}

TEST_F(OptionModelTest, TheThreeActionListsShowOneAction) {
    for (const char* list : {"cbAct", "ComboBox7zFun", "ComboBoxArchiveActUpdate"}) {
        SCOPED_TRACE(list);
        // Picks whichever of 3 and 4 the list does not show. The previous round has set all three
        // lists, so a fixed number would be there already and prove nothing.
        const int action = c().Index(list) == 3 ? 4 : 3;
        c().UserSetIndex(list, action);
        for (const char* other : {"cbAct", "ComboBox7zFun", "ComboBoxArchiveActUpdate"})
            EXPECT_EQ(c().Index(other), action) << other;
    }
}

TEST_F(OptionModelTest, ThreadChoiceIsKeptWhileTheListIsDisabled) {
    c().UserSetIndex("ComboBox7zThreads", 3);
    EXPECT_EQ(settings.SevenZipThreadsOption, 3);
    // A disabled list may be moved to 0, but its handler must leave the stored choice of 3 alone.
    c().SetEnabled("ComboBox7zThreads", false);
    c().UserSetIndex("ComboBox7zThreads", 0);
    EXPECT_EQ(settings.SevenZipThreadsOption, 3);
}

TEST_F(OptionModelTest, CancelBringsBackThePageAsItWasShown) {
    settings.SpanningMode = 0;
    OptionsContext context = Context();
    // The order matters: loading brings the controls in line with the settings, and the snapshot
    // after it records that state. The copies of controls and settings are taken last, as the
    // state to compare with.
    LoadOptionControlsFromSettings(context);
    ReadAddOptions(context);
    const OptionControls before = c();
    const Settings settingsBefore = settings;

    // Handlers write these changes to the settings at once, so a cancel has to undo the settings
    // as well as the controls. The changes cover each kind of value: index, number, check and
    // text, and also captions and visibility that follow from them.
    c().UserSetIndex("cbType", 6);
    c().UserSetIndex("cbSplit", 1);
    c().UserSetValue("SpinEditSplit", 5);
    c().UserSetIndex("ComboBoxSplit", 2);
    c().UserSetChecked("CheckBoxDeleteInputAdd", true);
    c().UserSetIndex("cbDeleteInputModeAdd", 2);
    c().UserSetChecked("CheckBoxsns", false);
    c().UserSetIndex("ComboBox7zThreads", 3);
    c().UserSetIndex("ComboBoxKIVKDF", 2);
    c().SetIndex("RadioGroupQuad", 0);
    c().UserSetText("Edit7zOpt", "-mx9");
    c().UserSetChecked("cbRARlock", true);
    c().UserSetValue("seRARrr", 9);
    c().UserSetChecked("cbAdvfAdd", true);

    ApplyAddOptionsToGui(context);
    for (const std::string& name : before.Names()) {
        SCOPED_TRACE(name);
        // The comparison runs over all names and not just the controls changed above, so a control
        // altered as a side effect of the restore is caught too.
        const OptionControl& was = before.Get(name);
        const OptionControl& now = c().Get(name);
        EXPECT_EQ(now.index, was.index);
        EXPECT_EQ(now.checked, was.checked);
        EXPECT_EQ(now.value, was.value);
        // Menu captions are written by the restore itself.
        if (was.kind != OptionKind::Plain) {
            EXPECT_EQ(now.text, was.text);
        }
        EXPECT_EQ(now.hidden, was.hidden);
        EXPECT_EQ(now.enabled, was.enabled);
        EXPECT_EQ(now.items, was.items);
    }
    EXPECT_EQ(settings.SpanningMode, settingsBefore.SpanningMode);
    EXPECT_EQ(settings.SpanningSize, settingsBefore.SpanningSize);
    EXPECT_EQ(settings.DeletionMode, settingsBefore.DeletionMode);
    EXPECT_EQ(settings.StoreAltStreams, settingsBefore.StoreAltStreams);
    EXPECT_EQ(settings.SevenZipThreadsOption, settingsBefore.SevenZipThreadsOption);
    EXPECT_EQ(settings.KivKdfType, settingsBefore.KivKdfType);
    EXPECT_EQ(settings.SevenZipOtherOptions, settingsBefore.SevenZipOtherOptions);
    EXPECT_EQ(settings.RarRecoveryPercent, settingsBefore.RarRecoveryPercent);
    EXPECT_EQ(settings.LastArchiveFormat, settingsBefore.LastArchiveFormat);
    // Switching the filters off again goes through their own handler.
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "cbAdvfAddClick"), 2);
}

TEST_F(OptionModelTest, ExtractCancelAlsoRestoresTheArchivePagesShares) {
    OptionsContext context = Context();
    LoadOptionControlsFromSettings(context);
    ReadExtractOptions(context);
    // The shared values are changed from both sides, the deletion mode on the archive page and the
    // other box on the extract page. Restoring the extract page has to put both twins and their
    // settings back.
    c().UserSetIndex("cbDeleteInputModeAdd", 2);
    c().UserSetChecked("CheckBoxsniExt", true);
    c().UserSetIndex("ComboBoxOverwrite", 3);
    c().UserSetChecked("CheckBoxFolder", true);
    ApplyExtractOptionsToGui(context);
    EXPECT_EQ(c().Index("cbDeleteInputModeAdd"), 0);
    EXPECT_EQ(c().Index("cbDeleteInputModeExt"), 0);
    EXPECT_FALSE(c().Checked("CheckBoxsni"));
    EXPECT_EQ(c().Index("ComboBoxOverwrite"), 0);
    EXPECT_FALSE(c().Checked("CheckBoxFolder"));
    EXPECT_EQ(settings.DeletionMode, 0);
    EXPECT_EQ(settings.StoreNtSecurity, 0);
}

TEST_F(OptionModelTest, NoRestoreBeforeTheFirstSnapshot) {
    c().UserSetIndex("cbSplit", 1);
    c().UserSetChecked("CheckBoxFolder", true);
    OptionsContext context = Context();
    // Without an earlier snapshot there is nothing to go back to, so applying must leave controls
    // and settings as they are and not reset them to defaults.
    ApplyAddOptionsToGui(context);
    ApplyExtractOptionsToGui(context);
    EXPECT_EQ(c().Index("cbSplit"), 1);
    EXPECT_EQ(settings.SpanningMode, 1);
    EXPECT_TRUE(c().Checked("CheckBoxFolder"));
}

TEST_F(OptionModelTest, NoSnapshotWhileTheOpenArchiveIsUpdated) {
    OptionsContext shown = Context();
    ReadAddOptions(shown);
    c().UserSetIndex("cbType", 15);
    updating = true;
    // A context copies the updating flag when it is built, so a new one is needed after each
    // change of the flag. This second read must leave the first snapshot in place: the cancel
    // returns to 0, not to 15.
    OptionsContext updatingArchive = Context();
    ReadAddOptions(updatingArchive);
    updating = false;
    OptionsContext cancel = Context();
    ApplyAddOptionsToGui(cancel);
    EXPECT_EQ(c().Index("cbType"), 0);
}

TEST_F(OptionModelTest, StoredSettingsReachTheControls) {
    settings.SpanningMode = 1;
    settings.SpanningSize = 7;
    settings.SpanningUnit = 3;
    settings.DeletionMode = 2;
    settings.DeleteAfterArchiving = 1;
    settings.StoreAltStreams = 0;
    settings.KivKdfType = 1;
    settings.SevenZipThreadsOption = 4;
    settings.TwoStepExtraction = 0;
    OptionsContext context = Context();
    // Since no handler runs during the load, it has to set up the dependent state itself: the size
    // fields shown, the mail box locked, the workload captions matching the KDF type and the twins
    // of the shared options equal.
    LoadOptionControlsFromSettings(context);
    EXPECT_EQ(c().Index("cbSplit"), 1);
    EXPECT_EQ(c().Value("SpinEditSplit"), 7);
    EXPECT_EQ(c().Index("ComboBoxSplit"), 3);
    EXPECT_FALSE(c().Hidden("SpinEditSplit"));
    EXPECT_FALSE(c().Enabled("CheckBoxMailAdd"));
    EXPECT_EQ(c().Index("cbDeleteInputModeAdd"), 2);
    EXPECT_EQ(c().Index("cbDeleteInputModeExt"), 2);
    EXPECT_FALSE(c().Hidden("cbDeleteInputModeAdd"));
    EXPECT_FALSE(c().Checked("CheckBoxsns"));
    EXPECT_FALSE(c().Checked("CheckBoxsnsExt"));
    EXPECT_EQ(c().Get("ComboBoxKIVKDFw").items[0], "64 MB RAM + Default");
    EXPECT_EQ(c().Index("ComboBox7zThreads"), 4);
    EXPECT_FALSE(c().Enabled("Labelsetwork"));
    EXPECT_TRUE(services.calls.empty()); // loading runs no handler
}

TEST_F(OptionModelTest, AnIndexGoesIntoAByteOnlyWhenItFits) {
    uint8_t option = 7;
    // Stored without a check, -1 would wrap to 255 and 256 to 0. Both are refused with false and
    // leave the old value in place, while 255 still fits.
    EXPECT_FALSE(StoreIndex8(option, -1));
    EXPECT_FALSE(StoreIndex8(option, 256));
    EXPECT_EQ(option, 7);
    EXPECT_TRUE(StoreIndex8(option, 255));
    EXPECT_EQ(option, 255);
}

} // namespace

} // namespace option_model_tests
