#pragma once

class TVantrelStringGrid;

// A transponder's signal strength (0 to 100) as a bar in the cell: red below 30, olive below 60,
// green above; at least 15 % long so that a weak signal still shows, and empty for none.
void SetStrengthBar(TVantrelStringGrid* grid, int col, int row, int strength);
