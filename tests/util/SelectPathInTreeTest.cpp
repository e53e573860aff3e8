/*
 * Builds a tree with one node per level of a real folder path and checks that SelectPathInTree
 * walks down it to the last level. The result is 0 when the node is found and made current, -1 for
 * a path that is a file, and 1 for a folder on disk that has no node.
 */
#include "util/SelectPathInTree.h"

#include "support/QtApp.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>

namespace select_path_in_tree_tests {

namespace {

QTreeWidgetItem* AddChild(QTreeWidgetItem* parent, const char* text) {
    auto* item = new QTreeWidgetItem(parent, QStringList{text});
    return item;
}

} // namespace

TEST(SelectPathInTree, WalksTheLevelsOfAFolder) {
    testing_support::EnsureQApplication();

    testing_support::TempFolder folder;
    std::filesystem::create_directories(folder / "b/c");
    std::string base = folder.path();
    // Build nodes for every level of the folder path.
    QTreeWidget tree;
    QTreeWidgetItem* parent = nullptr;
    std::vector<std::string> levels;
    // Iterating over a path also yields the root "/", which gets no node here.
    for (const auto& part : std::filesystem::path(base + "b/c"))
        if (part != "/" && !part.empty()) levels.push_back(part.string());
    for (const std::string& level : levels) {
        if (!parent) {
            // A node with another name comes first on each level, so taking the first child
            // instead of comparing names would go wrong.
            tree.addTopLevelItem(new QTreeWidgetItem(QStringList{"other"}));
            parent = new QTreeWidgetItem(QStringList{QString::fromStdString(level)});
            tree.addTopLevelItem(parent);
        } else {
            AddChild(parent, "sibling");
            parent = AddChild(parent, level.c_str());
        }
    }
    EXPECT_EQ(SelectPathInTree(&tree, base + "b/c/"), 0);
    EXPECT_EQ(tree.currentItem(), parent);
    // The parent has to be opened, or the selected node would stay out of sight.
    EXPECT_TRUE(parent->parent()->isExpanded());

    std::string file = folder.Write("b/f.txt", "x");
    EXPECT_EQ(SelectPathInTree(&tree, file), -1);

    std::filesystem::create_directories(folder / "B2");
    EXPECT_EQ(SelectPathInTree(&tree, base + "B2"), 1);
}

} // namespace select_path_in_tree_tests
