#pragma once

#include "tasks/TaskValues.h"

#include <string>

// The status sentence of the task window ("Extract t.7z to out") and the explore menu items
// that follow it.

struct SentencePart {
    std::string caption;
    std::string hint;
    bool visible = false;
};

struct ExploreItem {
    std::string caption;
    bool visible = false;
};

struct TaskDescription {
    std::string LabelAction;
    SentencePart l1, l2, l3, l4;
    bool l7Visible = true;
    std::string TitleText;
    bool OutputIsFile = false;
    ExploreItem exploreInput;  // pmei, pm2ei
    ExploreItem exploreTemp;   // pmet, pm2et
    ExploreItem exploreOutput; // pmeo, pm2eo
};

// Texts of the sentence, by their English defaults.
struct DescriptionTexts {
    std::string Test = "Test";
    std::string Info = "Info";
    std::string List = "List";
    std::string Extract = "Extract";
    std::string To = "to";
    std::string Create = "Create";
    std::string SystemBenchmark = "System benchmark";
    std::string Explore = "Explore";
    std::string RecoverArchive = "Recover archive";
    std::string CreateRecoveryRecords = "Create recovery records";
    std::string DragAndDrop = "Drag and Drop";
};

// The last name of a path, without a trailing "/"; the root "/" stays whole.
std::string LastPathName(const std::string& path);
// The folder of a path without its trailing "/"; "/" for an item of the root.
std::string FolderOfPath(const std::string& path);

// Whether the task writes one output file rather than into a folder.
bool TaskOutputIsFile(const TaskRequest& request);

// The sentence of a run in the given mode (1000 removed). summaryText is the archive options'
// summary shown after the action caption of an archive task.
TaskDescription DescribeTask(const TaskRequest& request, int mode, const std::string& summaryText,
                             const DescriptionTexts& texts);
