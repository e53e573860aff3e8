#include "listing/ListCommands.h"

#include "listing/EncryptionProbe.h"
#include "listing/SharedListing.h"
#include "util/ArchiveTypes.h"
#include "util/FileDigests.h"
#include "util/FileNameRules.h"
#include "util/SmallHelpers.h"

namespace listing {

namespace {

std::string ConsoleCharsetSwitch(uint8_t value) {
    switch (value) {
    case 0:
        return " -sccUTF-8";
    case 1:
        return " -sccWIN";
    case 2:
        return " -sccDOS";
    default:
        return {};
    }
}

std::string ZipNameSwitch(const Settings& settings) {
    switch (settings.ZipNameCharset) {
    case 1:
        return "-mcu=on";
    case 2:
        return "-mcl=on";
    case 3:
        return settings.ZipCustomCodePage.empty() ? std::string()
                                                  : "-mcp=" + settings.ZipCustomCodePage;
    default:
        return {};
    }
}

std::string ArchiveArgument(const std::string& archive) {
    return QuoteForCommandLine(CopyCommandText(GuardFileName(archive, 0)));
}

// "*" (the whole archive) or "<level>*" with nothing or "<level>*/*" excluded: a view the
// program can keep from a complete listing.
bool IsLevelView(const std::string& include, const std::string& exclude) {
    if (include.empty() || include.back() != '*') return false;
    if (HoldsWildcard(include.substr(0, include.size() - 1))) return false;
    return exclude.empty() || exclude == include + "/*";
}

// A search by name: the part after the last "/" is more than the "*" of a level view.
bool IsNameSearch(const std::string& include) {
    const size_t slash = include.rfind('/');
    const std::string name = slash == std::string::npos ? include : include.substr(slash + 1);
    return !name.empty() && name != "*";
}

} // namespace

int ComposeListPassword(ArchiveLister& lister, std::string& password) {
    password = lister.input.password;
    if (lister.input.keyfile.empty()) return 0;
    if (HashFileBase64(password, lister.input.keyfile, lister.settings.KeyfileSizeLimit == 1) !=
        0) {
        if (lister.hooks.showError)
            lister.hooks.showError(lister.input.keyfile + " " + lister.texts.keyfileUnreadable);
        return -1;
    }
    return 0;
}

int BuildSevenZipListCommand(ArchiveLister& lister, std::string& commandLine) {
    const Settings& settings = lister.settings;
    std::string archive = ArchiveArgument(lister.input.archive);
    std::string executable = ResolveSevenZip(lister.tools).command;
    std::string password;
    if (ComposeListPassword(lister, password) != 0) return -1;
    ArchiverStdinText& pending = lister.run.stdinText;
    pending.text.clear();
    pending.sendOnce = false;
    if (password.find('"') != std::string::npos) {
        if (lister.hooks.warnQuoteInPassword) lister.hooks.warnQuoteInPassword(password);
        return -1;
    }
    // The password never goes on the command line: 7z reads it from its input when it needs it.
    pending.text = password.empty() ? std::string(kNoPasswordPlaceholder) : password;

    commandLine = executable + " l" + ConsoleCharsetSwitch(settings.SevenZipConsoleCharset);
    std::string ext = LowerCaseExtension(lister.input.archive);
    if (ext == ".zip" || ext == ".zipx") {
        std::string zipSwitch = ZipNameSwitch(settings);
        if (!zipSwitch.empty()) commandLine += " " + zipSwitch;
    }
    if (lister.run.backendKey == backend::kSevenZip) {
        lister.run.state.listingStyle =
            ChooseListingStyle(lister.input.archive, lister.input.prescanRunning);
        if (lister.run.state.listingStyle == "slt") commandLine += " -slt";
    }
    commandLine += " -bb0 -bse0 -bsp0";
    if (settings.SevenZipUtcTimes == 1 && settings.SevenZipSyntaxLevel == 0)
        commandLine += " -slmu";
    const bool advanced = lister.input.advanced.active && settings.BrowserAdvancedFilters == 1;
    // A TAR read as a stream is listed whole from it; the program keeps the view's level, as it
    // does for an archive listed under "-spd".
    if (!lister.input.tarStreamCommand.empty()) {
        lister.listedLiterally = true;
        if (advanced || !IsLevelView(lister.input.includeFilter, lister.input.excludeFilter)) {
            if (lister.hooks.showError)
                lister.hooks.showError(lister.texts.streamSearch + " " +
                                       VisibleName(lister.input.archive));
            return -1;
        }
        commandLine += " -si -ttar";
        lister.wholeArchive = lister.input.includeFilter == "*";
        return 0;
    }
    // 7z reads "*" and "?" in the archive's name as a search for other archives too. "-spd" keeps
    // the name whole but takes every filter literally as well, so the whole archive is listed.
    lister.listedLiterally = HoldsWildcard(lister.input.archive);
    if (lister.listedLiterally) {
        if (advanced || !IsLevelView(lister.input.includeFilter, lister.input.excludeFilter)) {
            if (lister.hooks.showError)
                lister.hooks.showError(lister.texts.invalidName + " " +
                                       VisibleName(lister.input.archive));
            return -1;
        }
        commandLine += " -spd " + archive;
    } else {
        // Names are searched without regard to case, as the folder search does.
        if (!advanced && IsNameSearch(lister.input.includeFilter)) commandLine += " -ssc-";
        commandLine += " " + archive;
        if (advanced)
            AppendSevenZipFilters(commandLine, lister.input.advanced);
        else
            AppendSevenZipSimpleFilters(commandLine, lister.input.includeFilter,
                                        lister.input.excludeFilter);
    }
    lister.wholeArchive = lister.input.includeFilter == "*";
    return 0;
}

int BuildRarListCommand(ArchiveLister& lister, std::string& commandLine) {
    std::string archive = ArchiveArgument(lister.input.archive);
    std::string executable = ResolveUnrar(lister.tools).command;
    std::string password;
    if (ComposeListPassword(lister, password) != 0) return -1;
    std::string passwordArgument = "-p-"; // unrar then never asks
    if (!password.empty()) {
        // unrar cannot read a password from its input: it goes on the line, masked wherever the
        // line is shown or logged.
        if (QuoteOrFail("-p", password) != 0) {
            if (lister.hooks.warnQuoteInPassword) lister.hooks.warnQuoteInPassword(password);
            return -1;
        }
        passwordArgument = password;
    }
    commandLine = executable + " lt";
    lister.run.state.listingStyle = "rar5";
    commandLine += " " + passwordArgument + " " + archive;
    if (lister.input.advanced.active)
        AppendRarFilters(commandLine, lister.input.advanced);
    else
        AppendRarSimpleFilters(commandLine, lister.input.includeFilter, lister.input.excludeFilter);
    lister.wholeArchive = lister.input.includeFilter == "*";
    return 0;
}

int ListWithSevenZip(ArchiveLister& lister, const std::string& mode) {
    std::string commandLine;
    if (BuildSevenZipListCommand(lister, commandLine) != 0) return -1;
    lister.run.includeFilter = lister.input.includeFilter;
    lister.run.feederCommand = lister.input.tarStreamCommand;
    return RunListing(lister.run, commandLine, mode);
}

int ListWithRar(ArchiveLister& lister, const std::string& mode) {
    std::string commandLine;
    if (BuildRarListCommand(lister, commandLine) != 0) return -1;
    lister.run.includeFilter = lister.input.includeFilter;
    return RunListing(lister.run, commandLine, mode);
}

int ListWithSevenZipOrRar(ArchiveLister& lister, const std::string& mode) {
    int32_t compliance = lister.settings.FreeSoftwareMode;
    if (compliance == 2 && IsRarExtension(lister.input.archive) &&
        !lister.backendState.complianceRefusalShown) {
        lister.backendState.complianceRefusalShown = true;
        if (lister.hooks.refuseAndRestart)
            lister.hooks.refuseAndRestart(
                ComplianceRefusalText("RAR", compliance, lister.texts.backendTexts));
    }
    int code;
    if (compliance == 1) {
        code = ListWithSevenZip(lister, mode);
    } else {
        UnrarChoice choice;
        choice.sevenZipListsRar5 = lister.settings.SevenZipUnrar5;
        choice.compliance = compliance;
        choice.pluginExists = ToolExists(ResolveUnrar(lister.tools));
        choice.showInfo = lister.hooks.showInfo;
        bool rar = IsRar5WithPlugin(lister.input.archive, choice, lister.backendState,
                                    lister.texts.backendTexts) == 1;
        code = rar ? ListWithRar(lister, mode) : ListWithSevenZip(lister, mode);
    }
    if (lister.hooks.updateAddressBar) lister.hooks.updateAddressBar();
    return code;
}

} // namespace listing

namespace listing {

namespace {

void Call(const std::function<void()>& hook) {
    if (hook) hook();
}

void ShowView(const OpeningHooks& hooks, const OpeningState& opening) {
    Call(opening.flatFlag == 0 ? hooks.switchToBrowseView : hooks.showFlatListing);
}

} // namespace

void PrescanArchive(ArchiveLister& lister, const OpeningHooks& hooks, OpeningState& opening) {
    lister.input.includeFilter = "*";
    lister.input.excludeFilter.clear();
    lister.input.prescanRunning = true;
    lister.run.state.listingProgressPercent = 10;
    if (hooks.showProgress) hooks.showProgress(10);
    if (hooks.setCaption)
        hooks.setCaption("Open " + ShownLocation(lister.run.state, lister.input.archive) + "...");
    if (lister.run.hooks.processEvents) lister.run.hooks.processEvents();
    ListWithSevenZipOrRar(lister, "silent");
    lister.input.prescanRunning = false;
    opening.statusInformationText = lister.run.state.summaryText;
    lister.run.state.listingProgressPercent = 75;
    if (hooks.showProgress) hooks.showProgress(75);
    if (lister.run.hooks.processEvents) lister.run.hooks.processEvents();
}

namespace {

// The flat flag ApplyArchiveBrowserStyle will give.
int32_t FlatFlagOfStyle(const Settings& settings, const OpeningState& opening) {
    if (settings.ArchiveBrowserStyle == 0) return 0;
    if (settings.ArchiveBrowserStyle == 1) return 1;
    return opening.flatFlag;
}

// Whether one technical listing can serve the pre-scan, the first view and the encryption check:
// a 7z archive listed in the technical style, first shown at its top level in the browse view,
// with no filters but those of the view.
bool OneListingServes(const ArchiveLister& lister, const OpeningState& opening) {
    const ListCommandInput& input = lister.input;
    return lister.run.backendKey == backend::kSevenZip && IsRarExtension(input.archive) == 0 &&
           ChooseListingStyle(input.archive, false) == "slt" &&
           !(input.advanced.active && lister.settings.BrowserAdvancedFilters == 1) &&
           !HoldsWildcard(input.archive) && input.tarStreamCommand.empty() &&
           FlatFlagOfStyle(lister.settings, opening) == 0;
}

// The pre-scan from one complete technical listing (see SharedListing.h): the top level it holds
// stands in for the browse view's own run, and its verdict for the encryption probe. False when
// it cannot serve: nothing was run, and the plain pre-scan follows.
bool PrescanWithOneListing(ArchiveLister& lister, const OpeningHooks& hooks,
                           OpeningState& opening) {
    if (!OneListingServes(lister, opening)) return false;
    ListingRunner& run = lister.run;
    // The commands are built quietly: a password the tools refuse is reported by the plain
    // pre-scan, as before.
    const ListCommandHooks saved = lister.hooks;
    lister.hooks.showError = nullptr;
    lister.hooks.warnQuoteInPassword = nullptr;
    lister.input.prescanRunning = false;
    lister.input.includeFilter = "*";
    lister.input.excludeFilter = "*/*";
    std::string viewCommand, command;
    int built = BuildSevenZipListCommand(lister, viewCommand);
    lister.input.excludeFilter.clear();
    if (built == 0) built = BuildSevenZipListCommand(lister, command);
    lister.hooks = saved;
    if (built != 0) return false;

    lister.input.prescanRunning = true;
    run.state.listingProgressPercent = 10;
    if (hooks.showProgress) hooks.showProgress(10);
    if (hooks.setCaption)
        hooks.setCaption("Open " + ShownLocation(run.state, lister.input.archive) + "...");
    if (run.hooks.processEvents) run.hooks.processEvents();

    OpeningListing shared;
    shared.viewCommandLine = viewCommand;
    shared.cap = ListingOutputCap(run.settings.speedOptimization);
    shared.headerEncryption = IsHeaderEncryptionFormat(lister.input.archive);
    run.state.listingStyle = "l"; // read as the plain pre-scan
    run.includeFilter = lister.input.includeFilter;
    run.opening = &shared;
    RunListing(run, command, "silent");
    run.opening = nullptr;
    if (lister.hooks.updateAddressBar) lister.hooks.updateAddressBar();
    lister.input.prescanRunning = false;
    if (shared.ran) {
        run.state.OpeningProbeArchive = lister.input.archive;
        run.state.OpeningProbeVerdict = shared.encrypted ? 1 : 0;
    }
    if (shared.ran && !shared.regular) {
        // A text the plain rows cannot be made from (an archive comment may hold a separator):
        // the plain pre-scan itself. A stopped run ended as the stopped pre-scan.
        PrescanArchive(lister, hooks, opening);
        return true;
    }
    if (shared.ran && shared.view.Usable())
        run.recorded = RecordedListing{viewCommand, shared.view.TakeOutput(), shared.exitStatus,
                                       shared.view.CapExceeded(), shared.errorTail};
    opening.statusInformationText = run.state.summaryText;
    run.state.listingProgressPercent = 75;
    if (hooks.showProgress) hooks.showProgress(75);
    if (run.hooks.processEvents) run.hooks.processEvents();
    return true;
}

} // namespace

void ApplyArchiveBrowserStyle(ArchiveLister& lister, const OpeningHooks& hooks,
                              OpeningState& opening) {
    switch (lister.settings.ArchiveBrowserStyle) {
    case 0:
        opening.flatFlag = 0;
        break;
    case 1:
        opening.flatFlag = 1;
        break;
    default:
        break; // the view used last
    }
    lister.run.state.modeLabel =
        opening.flatFlag == 0 ? lister.run.texts.browsing : lister.run.texts.flatView;
    if (!lister.input.advanced.active) Call(hooks.hideAdvancedFilterEdit);
}

void OpenSevenZipArchive(ArchiveLister& lister, const OpeningHooks& hooks, OpeningState& opening) {
    lister.run.state.listingStyle = ChooseListingStyle(lister.input.archive, false);
    uint8_t speed = lister.settings.BrowserSpeedLevel;
    lister.run.state.OpeningProbeVerdict = -1;
    lister.run.state.OpeningProbeArchive.clear();
    if (speed <= 3) {
        if (!PrescanWithOneListing(lister, hooks, opening)) PrescanArchive(lister, hooks, opening);
        ApplyArchiveBrowserStyle(lister, hooks, opening);
        ShowView(hooks, opening);
        lister.run.recorded.reset(); // never stands in for a later listing
        Call(hooks.rebuildNavTree);
    } else {
        ApplyArchiveBrowserStyle(lister, hooks, opening);
        ShowView(hooks, opening);
        if (speed == 4 && opening.flatFlag == 0 &&
            lister.run.state.summaryText ==
                lister.run.texts.noMatch + lister.run.texts.possibleSolutions) {
            // The browse listing found nothing: the index of a pre-scan may show implied folders.
            PrescanArchive(lister, hooks, opening);
            ApplyArchiveBrowserStyle(lister, hooks, opening);
            ShowView(hooks, opening);
            Call(hooks.rebuildNavTree);
        }
    }
    Call(hooks.checkEncryptionOnOpen);
    Call(hooks.hideProgress);
    Call(hooks.loadArchiveComment);
}

} // namespace listing
