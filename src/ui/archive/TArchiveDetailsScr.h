#pragma once

#include <cstdint>
#include <functional>

#include "ui/kit/VantrelBaseScr.h"

class QLabel;
class QString;
class TVantrelStringGrid;

// The archive's three name tables (class names, car makes, member types), one name a row, each
// keystroke stored into the archive's name.
class TArchiveDetailsScr : public TVantrelBaseScr {
public:
    explicit TArchiveDetailsScr(QWidget* owner);

    // Fills the grids from the archive, each scrolled back to its first row.
    void OnScreenShown() override;
    void EnableControls();
    void DisableControls();

private:
    // The row's name of the grid's table, set to the cell's whole text.
    using NameSetter = std::function<void(uint8_t index, const QString& text)>;
    TVantrelStringGrid* MakeGrid(const char* name, int rows, int width, const QString& widest, NameSetter setter);
    void SetControlsEnabled(bool enabled);

    QLabel* ClassesLabel;
    QLabel* CarNamesLabel;
    QLabel* MemberTypesLabel;
    TVantrelStringGrid* ClassesGrid;
    TVantrelStringGrid* CarNamesGrid;
    TVantrelStringGrid* MemberTypesGrid;
};
