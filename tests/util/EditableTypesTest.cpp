/*
 * Checks, on plain path strings, which names count as editable archives and when a setting opens
 * other types to editing as well. The state is passed in by each test as a number and two flags,
 * so the answer is tied to the values seen in the test.
 */
#include "util/EditableTypes.h"

#include <gtest/gtest.h>

namespace editable_types_tests {

namespace {

using editable::EditableTypeState;

TEST(EditableTypesTest, CanonicalTypesAndTheRarCondition) {
    const EditableTypeState off{0, false, false};
    EXPECT_TRUE(editable::IsCanonicalEditableType("/d/a.zipx", off));
    EXPECT_TRUE(editable::IsCanonicalEditableType("/d/A.7Z", off));
    EXPECT_FALSE(editable::IsCanonicalEditableType("/d/a.tar.gz", off));
    EXPECT_FALSE(editable::IsCanonicalEditableType("/d/noext", off));
    // The dot belongs to the folder "d.7z", while "noext" has no extension: only the last path
    // component counts.
    EXPECT_FALSE(editable::IsCanonicalEditableType("/d.7z/noext", off));
    EXPECT_FALSE(editable::IsCanonicalEditableType("/d/a.rar", off));
    EXPECT_FALSE(editable::IsCanonicalEditableType("/d/a.rar", {0, true, false}));
    EXPECT_FALSE(editable::IsCanonicalEditableType("/d/a.rar", {0, false, true}));
    // Both flags are needed for .rar; either one alone is refused above.
    EXPECT_TRUE(editable::IsCanonicalEditableType("/d/a.rar", {0, true, true}));
}

TEST(EditableTypesTest, ThePermissionCountsOnlyAtOne) {
    for (int value : {0, 2, -1, 255}) {
        const EditableTypeState state{value, false, false};
        EXPECT_FALSE(editable::IsForceEditEnabled("/d/a.7z", state)) << value;
        EXPECT_FALSE(editable::IsForcedEditType("/d/report.docx", state)) << value;
    }
    const EditableTypeState on{1, false, false};
    EXPECT_TRUE(editable::IsForcedEditType("/d/report.docx", on));
    // A type that is editable anyway is not a forced one, although IsForceEditEnabled accepts both
    // names.
    EXPECT_FALSE(editable::IsForcedEditType("/d/a.7z", on));
    EXPECT_TRUE(editable::IsForceEditEnabled("/d/report.docx", on));
    EXPECT_TRUE(editable::IsForceEditEnabled("/d/a.7z", on));
}

} // namespace

} // namespace editable_types_tests
