/*
 * Lets the user pick the region and applies it on OK. The list's index is the region number
 * itself, in the settings and in the crystal database alike, so the order of the items must not
 * change.
 */
#include "ui/main/RegionChangeDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"
#include "runtime/errors/VantrelException.h"
#include "ui/main/MainDlg.h"

TRegionChangeDlg* RegionChangeDlg = nullptr;

TRegionChangeDlg::TRegionChangeDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("RegionChangeDlg");
    setWindowTitle("Select Region");
    RegionBox = new QComboBox(this);
    RegionBox->setObjectName("RegionBox");
    RegionBox->addItems({"United Kingdom", "USA & Canada", "Africa"});
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QFormLayout(this);
    layout->addRow("Region:", RegionBox);
    layout->addRow(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &TRegionChangeDlg::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TRegionChangeDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Read at each showing, so a choice cancelled last time does not linger.
    RegionBox->setCurrentIndex(gSettings.GetRegion());
}

void TRegionChangeDlg::OkBtnClick()
{
    try {
        const int region = RegionBox->currentIndex();
        gSettings.SetRegion(region);
        gCrystalDatabase.SelectRegion(region);
        // Region 1, USA & Canada, gets rules type 1; regions 0 and 2 get type 0.
        gSettings.SetDefaultRulesType(region == 1 ? 1 : 0);
        if (MainDlg)
            MainDlg->UpdateRegionTexts();
        // Reached only when nothing above threw; after a failure the dialog stays open for another
        // choice.
        accept();
    } catch (const VantrelException& error) {
        error.Show();
    }
}
