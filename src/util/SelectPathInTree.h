#pragma once

#include <string>

class QTreeWidget;

// Expands and selects, level by level, the nodes of the navigation tree whose texts are the
// folders of path. 0 selected, 1 a level was not found, -1 path is not a folder.
// Expanding a node may fill its children, so a caller that gets 1 may try once more.
int SelectPathInTree(QTreeWidget* tree, const std::string& path);
