#pragma once

#include <string>
#include <vector>

class QWidget;

// The widgets shown below root that are drawn over one another, each pair told as "<a> over <b>" with
// their places in the window. Only fields count: a widget that draws itself (a label, button, edit,
// drop-down list, grid, list, tool bar, scroll bar, or a widget of its own drawing without children).
// A container (a plain widget, frame, group box, tab page, the content of a scroll area) only holds
// fields, and a field's own parts (a grid's headings and scroll bars, a tool bar's buttons) are its
// own. Each field counts as far as its containers show it: what a scroll area has scrolled away, or a
// screen larger than the window leaves out of it, is drawn over nothing.
std::vector<std::string> Overlaps(QWidget* root);

// The labels, edits, drop-down lists and buttons shown below root that are lower than their text
// needs, each told as "<field> is <h> high, needs <n>", and the grids whose rows or headings are lower
// than a line of their text; in view or scrolled out of it.
std::vector<std::string> LowFields(QWidget* root);
