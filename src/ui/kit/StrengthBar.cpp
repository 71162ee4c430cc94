/*
 * Turns a strength into a bar's colour and length: 10 gives red at 15 %, 45 olive at 45 %, 120
 * green at 100 %.
 */
#include "ui/kit/StrengthBar.h"

#include <algorithm>

#include "ui/kit/VantrelStringGrid.h"

void SetStrengthBar(TVantrelStringGrid* grid, int col, int row, int strength)
{
    const QColor colour = strength < 30 ? QColor(0xFF, 0, 0) : strength < 60 ? QColor(0x80, 0x80, 0) : QColor(0, 0x80, 0);
    const int percent = strength <= 0 ? 0 : std::clamp(strength, 15, 100);
    grid->SetBarchart(col, row, colour, percent);
}
