#pragma once

#include <functional>

class QListWidget;

// The selected item changes places with its neighbour (delta -1 above, +1 below) and stays
// selected; nothing for the first item going up, the last going down, a disabled neighbour (an item
// fixed in its place), or no selection.
void MoveSelectedListItem(QListWidget* list, int delta);

// Ctrl+Up and Ctrl+Down in the list run move(-1) and move(+1); the keys go no further.
void SetMoveKeys(QListWidget* list, std::function<void(int delta)> move);
