/*
 * Builds the stock label sheet layouts and guards the sizes and counts put into one. Each checking
 * setter throws before it assigns, so a refused value leaves the preset as it was. Sanitise is the
 * counterpart for fields that Transfer has filled without going through the setters: it repairs
 * them and does not throw.
 */
#include "model/settings/LabelPreset.h"

#include <cstdio>
#include <string>

#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/TextFunctions.h"

LabelPreset::LabelPreset(const char* presetName, uint8_t rows, uint8_t columns, uint16_t width,
                         uint16_t height, uint16_t leftMargin, uint16_t topMargin, uint16_t columnGap,
                         uint16_t rowGap)
    : rows(rows), columns(columns), width(width), height(height), leftMargin(leftMargin),
      topMargin(topMargin), columnGap(columnGap), rowGap(rowGap)
{
    SafeStrCopy(name, presetName, cNameSize);
}

LabelPreset LabelPreset::Default(int index)
{
    switch (index) {
    case 0:
        return LabelPreset("Avery 8162. 16 labels, 99x34mm", 8, 2, 991, 340, 50, 130, 25, 0);
    case 1:
        return LabelPreset("Avery 8163. 14 labels, 99x38mm", 7, 2, 991, 381, 50, 155, 25, 0);
    case 2:
        return LabelPreset("Avery 8173. 10 labels, 99x57mm", 5, 2, 991, 570, 50, 65, 25, 0);
    default: {
        char name[LabelPreset::cNameSize];
        // Index 3 gives "Custom 1": 8 characters padded with 22 blanks, which with the terminator
        // exactly fills cNameSize.
        snprintf(name, sizeof name, "%-30s", ("Custom " + std::to_string(index - 2)).c_str());
        return LabelPreset(name, 8, 2, 991, 340, 50, 130, 25, 0);
    }
    }
}

void LabelPreset::SetWidth(uint16_t tenths)
{
    // The limit is in tenths but the exception gets whole millimetres: 755 is refused and reported
    // as 75.
    if (tenths < cMinWidth)
        throw InvalidValueException("label width", tenths / 10);
    width = tenths;
}

void LabelPreset::SetHeight(uint16_t tenths)
{
    if (tenths < cMinHeight)
        throw InvalidValueException("label height", tenths / 10);
    height = tenths;
}

void LabelPreset::SetColumns(uint8_t count)
{
    if (count == 0 || count > cMaxColumns)
        throw InvalidValueException("number of columns", count);
    columns = count;
}

void LabelPreset::SetRows(uint8_t count)
{
    if (count == 0 || count > cMaxRows)
        throw InvalidValueException("number of rows", count);
    rows = count;
}

void LabelPreset::Sanitise(const LabelPreset& fallback)
{
    // The name may fill all 31 bytes without a terminator. Margins and gaps have no limits, so
    // they are left alone below.
    name[cNameSize - 1] = '\0';
    if (rows == 0 || rows > cMaxRows)
        rows = fallback.rows;
    if (columns == 0 || columns > cMaxColumns)
        columns = fallback.columns;
    if (width < cMinWidth)
        width = fallback.width;
    if (height < cMinHeight)
        height = fallback.height;
}
