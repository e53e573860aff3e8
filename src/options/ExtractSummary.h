#pragma once

#include <string>

// What the extract page's task summary shows, read from the page by the window.
struct ExtractSummaryInputs {
    std::string windowCaption;
    // "Extract then move to destination" checked and enabled, without a new folder per archive:
    // the extraction goes through the work folder.
    bool moveAfterExtraction = false;
    std::string moveCaption;  // the caption of that check box
    std::string inputDetails; // LabelStatusExDetails
    std::string outputFolder; // EditOutExtract
    std::string outputFree;   // the free-space text of the output's file system
    std::string workCaption;  // LabelStatusEx: the working directory
    std::string workFree;     // the free-space text of the work folder's file system
    std::string inputWord = "Input";
    std::string outputWord = "Output";
};

// The summary in lines joined by CR LF, every "|" shown as "/".
std::string BuildExtractSummaryText(const ExtractSummaryInputs& in);
