#pragma once

#include <functional>

#include <initializer_list>

class QAbstractItemView;
class QComboBox;
class QKeyEvent;
class QTableView;
class QWidget;

// What a control does when it is left: edit fields store their value then.
using ExitHandler = std::function<void(QWidget* sender)>;

// Gives the control its exit handler (replacing any earlier one). It runs whenever the focus moves
// from the control to another control, but not when the window is deactivated or a menu pops up.
// One handler runs at a time: the focus a refusal gives back to its control checks neither the
// control it leaves nor, again, the refusing one.
void SetExitHandler(QWidget* control, ExitHandler handler);

// Runs the control's exit handler, with the control as sender, when it has one: number boxes call
// it on Enter, so that Enter acts like leaving the box.
void CallOnExit(QWidget* control);

// Takes the exit handlers off every control below root, for a frame whose handlers' owner is going.
void RemoveExitHandlers(QWidget* root);

// True for the digits, Backspace, Escape and Enter, for any key while Ctrl or Alt is held, and for
// keys that type no character (arrows, Tab, Delete, function keys); boxes that take numbers drop
// the other keys.
bool IsNumericKey(const QKeyEvent& event);

// Enables or disables each of the controls.
void SetControlsEnabled(std::initializer_list<QWidget*> controls, bool enabled);

// The rules types by name, each with its number as datum, the current one chosen.
void FillRulesTypes(QComboBox* box, int current);

// An edit box, date picker, combo box or list box enabled on the window colour, or disabled on the
// button-face colour.
void EnableControl(QWidget* control);
void DisableControl(QWidget* control);

// Grid cells are counted from the first data cell: a Qt grid's fixed rows and columns are its headers.

// No cell selected and no current cell.
void ClearGridSelection(QAbstractItemView* grid);

// Selects the rectangle of cells; nothing changes (and a check fails) when bottom < top or right < left.
void SetGridSelection(QAbstractItemView* grid, int left, int top, int right, int bottom);

// Selects the last row (the whole row when the grid selects rows, else its first cell) and scrolls it
// to the bottom of the view. Nothing happens when the grid has no rows.
void SelectLastGridRow(QAbstractItemView* grid);

// The width of the grid's frame, row header and columns; FitGridWidth makes the grid so wide.
int GridWidth(const QTableView* grid);
void FitGridWidth(QTableView* grid);
// The height of the grid's frame, heading row and rows, and of its horizontal scroll bar when it has one.
int GridHeight(const QTableView* grid);
// The width that shows every column of the grid beside its vertical scroll bar.
int ScrolledGridWidth(const QTableView* grid);

// With limit a y coordinate in the grid's parent (nothing for a limit of 0 or less): grows the grid a
// row at a time while rows are hidden, it stays 5 pixels clear of the limit and below its maximum
// height; then shrinks it a row at a time while it reaches within 4 pixels of the limit and is taller
// than its minimum height.
void FitGridHeight(QTableView* grid, int limit);
