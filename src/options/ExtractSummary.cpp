/*
 * Joins the extract page's texts into one summary, with the lines on moving and the work folder
 * present only when moveAfterExtraction is set.
 */
#include "options/ExtractSummary.h"

#include "util/SmallHelpers.h"

std::string BuildExtractSummaryText(const ExtractSummaryInputs& in) {
    const std::string crlf = "\r\n";
    std::string text = in.windowCaption + crlf;
    if (in.moveAfterExtraction) text += in.moveCaption + crlf;
    text += crlf + in.inputWord + " " + in.inputDetails;
    text += crlf + crlf + in.outputWord + " " + in.outputFolder;
    text += crlf + in.outputFree + crlf;
    if (in.moveAfterExtraction) text += crlf + in.workCaption + crlf + in.workFree;
    // Done last, so that pipes in the inserted texts are replaced too.
    PipesToSlashes(text);
    return text;
}
