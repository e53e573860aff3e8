// The add links of the archive page's hint panel read their texts in the language of the moment.
#include "AppTestSupport.h"
#include "app/window/MainWindowTexts.h"

#include <QLabel>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>
#include <memory>

namespace hint_links_window_tests {

using namespace app_test;

namespace {

// The label holds HTML, so its text is parsed back into plain text: the comparisons see what a
// reader sees, without markup and with entities such as &lt; turned back into characters.
QString Shown(const QLabel* label) {
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
}

} // namespace

TEST(HintLinks, ShowTheirTextsAndFollowALanguageChange) {
    ScratchUser user;
    std::unique_ptr<TFormKivch> shown = ShownProgram();
    ASSERT_TRUE(shown);
    TFormKivch& form = *shown;
    auto* files = form.findChild<QLabel*>("LabelAddFiles");
    auto* folder = form.findChild<QLabel*>("LabelAddFolder");
    ASSERT_NE(files, nullptr);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(Shown(files), "[Add files]");
    EXPECT_EQ(Shown(folder), "[Add folder]");

    // The angle brackets are the edge case: put into the HTML unescaped, "<hinzufügen>" would be
    // parsed as an unknown tag and be absent from the text read back.
    form.state.language.Text(793) = "Dateien <hinzufügen>";
    form.state.language.Text(794) = "Ordner hinzufügen";
    ApplyTextsMain(form);
    EXPECT_EQ(Shown(files), "[Dateien <hinzufügen>]");
    EXPECT_EQ(Shown(folder), "[Ordner hinzufügen]");
}

} // namespace hint_links_window_tests
