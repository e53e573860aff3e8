/*
 * Words the task window's sentence from a request and its mode. DescribeTask settles the action
 * label, then takes one of four paths: benchmark, list or test, extraction into a folder, or
 * writing one file. Parts l1 to l4 hold verb, name, link word and destination, and the title is
 * joined from them. The explore items are derived from the finished parts, so they come last.
 */
#include "tasks/TaskDescription.h"

#include "tasks/TaskModes.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <array>
#include <cctype>

std::string LastPathName(const std::string& path) {
    // Returned early because removing its slash would leave nothing to name.
    if (path == "/") return path;
    std::string trimmed = path;
    if (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    return NameAfterDelimiter(trimmed);
}

std::string FolderOfPath(const std::string& path) {
    std::string folder = PathBeforeDelimiter(path);
    // The size check keeps the root as "/" instead of an empty folder.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

namespace {

// Takes the name first, so a dot in a folder does not count. Only the last dot matters: "t.tar.gz"
// gives ".GZ", and a name without a dot gives an empty string.
std::string UpperExtension(const std::string& path) {
    std::string name = NameAfterDelimiter(path);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return "";
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension;
}

// Needs the captions of l2 and l4 already set. It looks at the caption and not at visible, so a
// destination hidden from the sentence can still be explored.
void UpdateExploreMenuItems(TaskDescription& d, const TaskRequest& request,
                            const DescriptionTexts& texts) {
    d.exploreInput = {texts.Explore + " " + d.l2.caption, !d.l2.caption.empty()};
    d.exploreTemp = {texts.Explore + " TMP", !request.TempPath.empty()};
    d.exploreOutput = {texts.Explore + " " + d.l4.caption, !d.l4.caption.empty()};
}

} // namespace

bool TaskOutputIsFile(const TaskRequest& request) {
    static const std::array<const char*, 10> kExtractingBackends = {
        "UN7Z",     "UNARC",  "UNACE",  "UNPAQ",  "UNLPAQ",
        "UNBROTLI", "UNZPAQ", "UNQUAD", "UNZSTD", "UNLZIP"};
    const std::string& output = request.OutputPath;
    // A first guess from the path's form; the checks below override it in order, and the last
    // match wins. Operation "archive" with backend "UNACE" ends as false, while "repair" is true
    // with any backend.
    bool isFile = !output.empty() && output.back() != '/';
    if (request.Operation == "extract") isFile = false;
    if (request.Operation == "archive") isFile = true;
    if (std::find(kExtractingBackends.begin(), kExtractingBackends.end(), request.Backend) !=
        kExtractingBackends.end())
        isFile = false;
    if (request.Operation == "repair" || request.Operation == "rrec") isFile = true;
    return isFile;
}

TaskDescription DescribeTask(const TaskRequest& request, int mode, const std::string& summaryText,
                             const DescriptionTexts& texts) {
    TaskDescription d;
    if (request.Operation == "archive") {
        d.LabelAction = request.ActionCaption.empty() ? "" : request.ActionCaption + " ";
        d.LabelAction += UpperExtension(request.OutputPath) + summaryText;
    } else {
        d.LabelAction = request.ActionCaption;
    }

    const std::string inputName = NameAfterDelimiter(request.InputPath);
    const std::string inputFolder = FolderOfPath(request.InputPath);

    // Returns before the explore items are set, so they stay hidden, and before ShownAs could
    // change the mode.
    if (mode == kModeBenchmark) {
        d.TitleText = texts.SystemBenchmark;
        d.l3 = {texts.SystemBenchmark + " ", "", true};
        d.l7Visible = false;
        return d;
    }
    // A step of a list or a test reads as the run it belongs to.
    if (request.ShownAs == "test") mode = kModeTest;
    if (request.ShownAs == "list") mode = kModeListing;
    // These runs return before TaskOutputIsFile is asked, so OutputIsFile stays false and l3 and
    // l4 stay hidden.
    if (mode == kModeTest || mode == kModeQuietListing || mode == kModeListing) {
        const std::string& verb = mode == kModeTest           ? texts.Test
                                  : mode == kModeQuietListing ? texts.Info
                                                              : texts.List;
        d.l1 = {verb + " ", "", true};
        d.l2 = {inputName, inputFolder, true};
        d.TitleText = d.l1.caption + d.l2.caption;
        UpdateExploreMenuItems(d, request, texts);
        return d;
    }

    d.OutputIsFile = TaskOutputIsFile(request);
    if (!d.OutputIsFile) {
        d.l1 = {texts.Extract + " ", "", true};
        d.l2 = {inputName, inputFolder, true};
        d.l3.caption = texts.To + " ";
        d.l4.caption = LastPathName(request.OutputPath);
        d.l4.hint = FolderOfPath(request.OutputPath);
        // The title names the destination even when the two parts are hidden below.
        d.TitleText = d.l1.caption + d.l2.caption + " " + d.l3.caption + d.l4.caption;
        // Extracting beside the archive names no destination.
        bool elsewhere = PathBeforeDelimiter(request.InputPath) != request.OutputPath;
        d.l3.visible = elsewhere;
        d.l4.visible = elsewhere;
    } else {
        const std::string& verb = request.Operation == "repair" ? texts.RecoverArchive
                                  : request.Operation == "rrec" ? texts.CreateRecoveryRecords
                                                                : texts.Create;
        d.l1 = {verb + " ", "", true};
        d.l2 = {NameAfterDelimiter(request.OutputPath), FolderOfPath(request.OutputPath), true};
        d.TitleText = d.l1.caption + d.l2.caption;
    }
    // Comes after both branches, so it overrides their visibility and the label set at the top,
    // while TitleText keeps what the branch wrote.
    if (request.FromDropInstance) {
        d.l3.visible = false;
        d.l4.visible = false;
        d.LabelAction = texts.DragAndDrop;
    }
    UpdateExploreMenuItems(d, request, texts);
    return d;
}
