/*
 * Offers the optional columns of a driver printout and turns the ticked boxes into a set of
 * print-field ids. Each showing first enables or disables the boxes that depend on races, and
 * GetFieldSet then reads both the enabled state and the tick. It should therefore be called after
 * the dialog has been shown.
 */
#include "ui/print/TDriverPrintFieldSelectDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "model/meeting/Meeting.h"
#include "output/fields/PrintField.h"
#include "ui/kit/DialogButtons.h"
#include "ui/kit/TextFit.h"

TDriverPrintFieldSelectDlg* DriverPrintFieldSelectDlg = nullptr;

namespace {

// The print-field ids of the columns offered.
constexpr int cCarField = 2;
constexpr int cCrystalField = 25;
constexpr int cRaceField = 37;
constexpr int cCrystalsField = 39;

}  // namespace

TDriverPrintFieldSelectDlg::TDriverPrintFieldSelectDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("DriverPrintFieldSelectDlg");
    setWindowTitle("Select fields to print");
    auto* group = new QGroupBox("Fields to print for each driver", this);
    RaceCarCheckBox = new QCheckBox("Race and car number", group);
    RaceCarCheckBox->setObjectName("RaceCarCheckBox");
    RaceCarCheckBox->setChecked(true);
    CurrentCrystalCheckBox = new QCheckBox("Current crystal", group);
    CurrentCrystalCheckBox->setObjectName("CurrentCrystalCheckBox");
    CurrentCrystalCheckBox->setChecked(true);
    FullCrystalListCheckBox = new QCheckBox("Full crystral list", group);
    FullCrystalListCheckBox->setObjectName("FullCrystalListCheckBox");
    auto* groupLayout = new QVBoxLayout(group);
    for (QCheckBox* box : {RaceCarCheckBox, CurrentCrystalCheckBox, FullCrystalListCheckBox})
        groupLayout->addWidget(box);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "OK", "OkBtn", "Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    layout->addStrut(WindowTitleWidth(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    DriverPrintFieldSelectDlg = this;
}

TDriverPrintFieldSelectDlg::~TDriverPrintFieldSelectDlg()
{
    if (DriverPrintFieldSelectDlg == this)
        DriverPrintFieldSelectDlg = nullptr;
}

// Runs at each showing rather than once at construction, because the dialog can outlive changes in
// the meeting's number of races.
void TDriverPrintFieldSelectDlg::showEvent(QShowEvent* event)
{
    // Races and crystals are only given out once the heats are seeded.
    const bool haveRaces = gMeeting.GetNoOfRaces() != 0;
    // Only the enabled state changes. The ticks stay as the user left them and count again once
    // there are races.
    RaceCarCheckBox->setEnabled(haveRaces);
    CurrentCrystalCheckBox->setEnabled(haveRaces);
    QDialog::showEvent(event);
}

// With no races and all three boxes ticked, the set holds only the full crystal list; with races
// it holds the fields of all three boxes.
PrintFieldSet TDriverPrintFieldSelectDlg::GetFieldSet() const
{
    PrintFieldSet fields;
    // A disabled box can still be ticked, so the tick alone is not enough. One tick here adds two
    // columns.
    if (RaceCarCheckBox->isEnabled() && RaceCarCheckBox->isChecked())
        AddPrintFields(fields, {cRaceField, cCarField});
    if (CurrentCrystalCheckBox->isEnabled() && CurrentCrystalCheckBox->isChecked())
        AddPrintFields(fields, {cCrystalField});
    if (FullCrystalListCheckBox->isChecked())
        AddPrintFields(fields, {cCrystalsField});
    return fields;
}
