#pragma once

#include "browser/NavigationTree.h"

#include <QPoint>
#include <string>

class QTreeWidgetItem;
class TFormKivch;

// The side panel's navigation tree TreeViewNav: the open archive's folders, the bookmarks, the
// volumes and places, the recent folders and archives, the commands and the user's applications,
// each group closed by a spacer. Nodes carry their kind and number as item data.

// Handlers of the tree, the group switches and the drop menu; an empty tree is built.
void ConnectNavigationTree(TFormKivch& form);
// Refills the tree; the archive's folder nodes are kept (with their open state) while the folder
// index is unchanged.
void RebuildNavTree(TFormKivch& form);
// "Expand / collapse archive tree": the archive node with all its folders, open or closed by turns.
void ExpandCollapseArchiveTree(TFormKivch& form);
// The group-open states into the settings.
void SaveNavTreeGroupStates(TFormKivch& form);
// What a click on a node does (labelClicked false: its expand button).
void NavTreeOpenNode(TFormKivch& form, const browser::NavNode& node, bool labelClicked);
browser::NavNode NavNodeOf(const QTreeWidgetItem* item);

// At the end of a drag of browser items out of the list: the navigation target under the pointer
// (an address-bar folder, a tab, a tree node) offers the drop menu pmintdd for its folder. False
// when there is no target folder there.
bool DropOnNavigationTarget(TFormKivch& form, QPoint globalPos);
