/*
 * Edits the archive's names in place through three one-column grids that MakeGrid builds alike.
 * OnScreenShown copies names from the global archive into the cells, and each grid's setter
 * carries an edited cell back the other way. The row is the only link between a cell and its name,
 * so the filling and the storing must count rows alike.
 */
#include "ui/archive/TArchiveDetailsScr.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

#include "model/archive/Archive.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/Exceptions.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/kit/VisualCheck.h"

namespace {

constexpr const char* cSource = "Frames\\ArchiveDetailsFrame";

QLabel* MakeBoldLabel(QWidget* parent, const char* caption)
{
    auto* label = new QLabel(caption, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A name record's whole text, cut by the record to what it holds.
template <class Name>
void SetName(Name& name, const QString& text)
{
    // The converted text is a temporary that lives only until this call ends.
    name.Set(ModelText(text).c_str());
}

}

TArchiveDetailsScr::TArchiveDetailsScr(QWidget* owner) : TVantrelBaseScr(owner)
{
    setObjectName("ArchiveDetailsScr");
    ClassesLabel = MakeBoldLabel(this, "Class Names:");
    CarNamesLabel = MakeBoldLabel(this, "Car Makes:");
    MemberTypesLabel = MakeBoldLabel(this, "Member Types:");
    // Each list as wide as a long name of its kind.
    ClassesGrid = MakeGrid("ClassesGrid", Archive::cMaxNoOfClasses, 120, cLongestClassName,
                           [](uint8_t i, const QString& text) { SetName(gArchive.GetClass(i), text); });
    CarNamesGrid = MakeGrid("CarNamesGrid", Archive::cMaxNoOfCarMakes, 72, "Schumacher",
                            [](uint8_t i, const QString& text) { SetName(gArchive.GetCarMake(i), text); });
    MemberTypesGrid = MakeGrid("MemberTypesGrid", Archive::cMaxNoOfMemberTypes, 80, "Non-Member",
                               [](uint8_t i, const QString& text) { SetName(gArchive.GetMemberType(i), text); });

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(ClassesLabel, 0, 0);
    layout->addWidget(CarNamesLabel, 0, 1);
    layout->addWidget(MemberTypesLabel, 0, 2);
    layout->addWidget(ClassesGrid, 1, 0);
    layout->addWidget(CarNamesGrid, 1, 1);
    layout->addWidget(MemberTypesGrid, 1, 2);
    // Column 3 holds nothing and takes the spare width, which keeps the grids together at the
    // left.
    layout->setColumnStretch(3, 1);
}

TVantrelStringGrid* TArchiveDetailsScr::MakeGrid(const char* name, int rows, int width, const QString& widest,
                                                 NameSetter setter)
{
    // No fixed rows: OnScreenShown writes name i to row i, so a heading row added here would shift
    // the filling but not the setter.
    auto* grid = new TVantrelStringGrid(this, name, 0, 0);
    grid->SetColCount(1);
    grid->SetRowCount(grid->FixedRows() + rows);
    grid->FitColWidth(0, width, {widest});
    // Must be set before the fixed height is worked out from it. With rows of 16 pixels and a
    // frame of 1, twelve classes give 12 * 16 + 2 = 194; the other two grids get the same height
    // and scroll if they hold more.
    grid->verticalHeader()->setDefaultSectionSize(RowHeight(grid, 16));
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Wide enough for the names, high enough for the twelve class names.
    grid->setFixedSize(ScrolledGridWidth(grid),
                       Archive::cMaxNoOfClasses * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth());
    // The lambda keeps its own copy of the setter, since the parameter is gone once the grid is in
    // use.
    grid->SetOnSetEditText([grid, setter](int, int row, const QString& text) {
        CheckOnVisualThread(cSource);
        // A refused name is reported here, so that the exception does not travel out through Qt's
        // event handling.
        try {
            setter(static_cast<uint8_t>(row - grid->FixedRows()), text);
        } catch (const VantrelException& e) {
            e.Show();
        }
    });
    return grid;
}

void TArchiveDetailsScr::OnScreenShown()
{
    CheckOnVisualThread(cSource);
    // The uint8_t counters need tables of at most 255 names; with 256 the condition would hold for
    // every value and the loop would not end.
    for (uint8_t i = 0; i < Archive::cMaxNoOfCarMakes; ++i)
        CarNamesGrid->SetCell(0, i, QText(gArchive.GetCarMake(i).GetText()));
    for (uint8_t i = 0; i < Archive::cMaxNoOfMemberTypes; ++i)
        MemberTypesGrid->SetCell(0, i, QText(gArchive.GetMemberType(i).GetText()));
    for (uint8_t i = 0; i < Archive::cMaxNoOfClasses; ++i)
        ClassesGrid->SetCell(0, i, QText(gArchive.GetClass(i).GetText()));
    for (TVantrelStringGrid* grid : {ClassesGrid, CarNamesGrid, MemberTypesGrid})
        grid->scrollToTop();
}

void TArchiveDetailsScr::EnableControls() { SetControlsEnabled(true); }

void TArchiveDetailsScr::DisableControls() { SetControlsEnabled(false); }

void TArchiveDetailsScr::SetControlsEnabled(bool enabled)
{
    CheckOnVisualThread(cSource);
    for (TVantrelStringGrid* grid : {ClassesGrid, CarNamesGrid, MemberTypesGrid})
        grid->SetEnabled(enabled);
    for (QLabel* label : {ClassesLabel, CarNamesLabel, MemberTypesLabel})
        label->setEnabled(enabled);
}
