#pragma once

#include <cstdint>
#include <functional>

#include <QString>

class Settings;

// How each number edit of the settings screen shows its setting and stores what was typed. A typed
// number is tested whole against its setting's range before it is narrowed: a refusal raises the
// invalid-value error and stores nothing.
using FieldShown = std::function<QString()>;
using FieldStore = std::function<void(const QString& typed)>;

// Copies to print, 0 to 255; text that is not a number stores 0.
FieldShown ShownCopies(uint8_t (Settings::*get)() const);
FieldStore StoreCopies(void (Settings::*set)(uint8_t));
// Lap times to print, 0 to 65535; text that is not a number stores 0.
FieldShown ShownLapTimes();
FieldStore StoreLapTimes();
// Printer margins in whole millimetres, 32-bit; text that is not a number stores 0.
FieldShown ShownMargin(int32_t (Settings::*get)() const);
FieldStore StoreMargin(void (Settings::*set)(int32_t));

// The current label preset's fields: sizes in millimetres with one decimal, then the whole counts,
// whose text that is not a number is ignored.
enum LabelField {
    LabelField_Width,
    LabelField_Height,
    LabelField_LeftMargin,
    LabelField_TopMargin,
    LabelField_ColumnGap,
    LabelField_RowGap,
    LabelField_Columns,
    LabelField_Rows,
    LabelField_Count,
};
FieldShown ShownLabelField(LabelField field);
FieldStore StoreLabelField(LabelField field);

// Seconds with two decimals and "s"; the text up to its first "s" is stored.
FieldShown ShownStaggerGap();
FieldStore StoreStaggerGap();
