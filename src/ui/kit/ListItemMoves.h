#pragma once

#include <functional>

class QListWidget;

// The selected item changes places with its neighbour (delta -1 above, +1 below) and stays
// selected; disabled items (fixed in their places) are passed over to the next enabled one. Nothing
// when no enabled item lies that way, or with no selection.
void MoveSelectedListItem(QListWidget* list, int delta);

// Ctrl+Up and Ctrl+Down in the list run move(-1) and move(+1); the keys go no further.
void SetMoveKeys(QListWidget* list, std::function<void(int delta)> move);
