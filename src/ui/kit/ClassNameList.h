#pragma once

class QComboBox;

// The archive's class names that are not empty, each with its class number as item data, and
// nothing selected.
void FillArchiveClassNames(QComboBox* box);
