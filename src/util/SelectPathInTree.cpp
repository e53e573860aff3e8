/*
 * Walks the tree along the folders of a path, one level per folder name, matching column 0
 * exactly. Each match is expanded and made current before its children are searched. When a level
 * is missing the walk stops there, and the levels already found stay expanded.
 */
#include "util/SelectPathInTree.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <QTreeWidget>
#include <vector>

namespace {

// Empty pieces are dropped, so "/home/user/" gives "home" and "user", and "/" gives no level.
std::vector<std::string> PathLevels(const std::string& path) {
    std::vector<std::string> levels;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(platform::kSeparator, start);
        if (end == std::string::npos) end = path.size();
        if (end > start) levels.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return levels;
}

} // namespace

int SelectPathInTree(QTreeWidget* tree, const std::string& path) {
    if (!tree || !platform::IsFolder(path)) return -1;
    tree->setUpdatesEnabled(false);
    int result = 0;
    QTreeWidgetItem* parent = nullptr;
    for (const std::string& level : PathLevels(path)) {
        const QString text = QString::fromStdString(level);
        // Counted anew at each level, after the parent was expanded, since expanding may have
        // filled it.
        int count = parent ? parent->childCount() : tree->topLevelItemCount();
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem* node = parent ? parent->child(i) : tree->topLevelItem(i);
            if (node->text(0) == text) found = node;
        }
        if (!found) {
            result = 1;
            break;
        }
        found->setExpanded(true);
        tree->setCurrentItem(found);
        parent = found;
    }
    tree->setUpdatesEnabled(true);
    return result;
}
