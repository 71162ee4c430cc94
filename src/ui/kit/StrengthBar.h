#pragma once

class TVantrelStringGrid;

// A passing's signal strength (0 to 100) as a bar in the cell: red below 30, olive below 60, else
// green. A weak signal still shows a sliver of 15 %; only 0 leaves the bar empty.
void SetStrengthBar(TVantrelStringGrid* grid, int col, int row, int strength);
