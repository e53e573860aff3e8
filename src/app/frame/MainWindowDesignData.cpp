#include "app/frame/MainWindowDesignData.h"

namespace main_window_design {

std::string ComposeValue(const TextAssignment& assignment, const std::vector<std::string>& texts) {
    std::string value;
    const auto parts = Parts().subspan(assignment.firstPart, assignment.partCount);
    for (const ValuePart& part : parts) {
        if (part.number > 0)
            value += texts.at(static_cast<size_t>(part.number - 1));
        else
            value += part.literal;
    }
    // Only ASCII letters: every other byte of a UTF-8 text stays as it is.
    if (assignment.capitals)
        for (char& c : value)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return value;
}

} // namespace main_window_design
