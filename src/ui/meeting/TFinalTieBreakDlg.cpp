/*
 * Edits the two tie-breaks of the finals as a pair. Showing the dialog copies them from the
 * meeting into the boxes, and OK writes both back; Cancel leaves the meeting as it was. The
 * meeting screen opens it through the global pointer, which the constructor sets.
 */
#include "ui/meeting/TFinalTieBreakDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/meeting/Meeting.h"
#include "platform/qt/QtText.h"
#include "ui/kit/DialogButtons.h"

TFinalTieBreakDlg* FinalTieBreakDlg = nullptr;

namespace {
// Both boxes list tie-breaks 0 to 6 in order, so a box's index is the value stored in the meeting.
constexpr int cTieBreakCount = 7;
}

TFinalTieBreakDlg::TFinalTieBreakDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("FinalTieBreakDlg");
    setWindowTitle("Final Tie Break");
    TieBreak1Box = new QComboBox(this);
    TieBreak1Box->setObjectName("TieBreak1Box");
    TieBreak2Box = new QComboBox(this);
    TieBreak2Box->setObjectName("TieBreak2Box");
    for (int tieBreak = 0; tieBreak < cTieBreakCount; ++tieBreak)
        for (QComboBox* box : {TieBreak1Box, TieBreak2Box})
            box->addItem(QText(Meeting::GetTieBreakName(static_cast<uint8_t>(tieBreak))));
    connect(TieBreak1Box, &QComboBox::currentIndexChanged, this, &TFinalTieBreakDlg::ApplyEnablingRule);
    TieBreak2Label = new QLabel("Tie Break 2:", this);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "OK", "OkBtn", "Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        gMeeting.SetFinalTieBreak1(static_cast<uint8_t>(TieBreak1Box->currentIndex()));
        gMeeting.SetFinalTieBreak2(static_cast<uint8_t>(TieBreak2Box->currentIndex()));
        accept();
    });

    auto* form = new QFormLayout;
    form->addRow("Tie Break 1:", TieBreak1Box);
    form->addRow(TieBreak2Label, TieBreak2Box);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FinalTieBreakDlg = this;
}

TFinalTieBreakDlg::~TFinalTieBreakDlg()
{
    // Cleared only while it still points here, so a dialog made later keeps its pointer.
    if (FinalTieBreakDlg == this)
        FinalTieBreakDlg = nullptr;
}

void TFinalTieBreakDlg::showEvent(QShowEvent* event)
{
    TieBreak1Box->setCurrentIndex(gMeeting.GetFinalTieBreak1());
    TieBreak2Box->setCurrentIndex(gMeeting.GetFinalTieBreak2());
    // Called directly because currentIndexChanged stays silent when the index does not change, as
    // when the box already stands at 0.
    ApplyEnablingRule();
    QDialog::showEvent(event);
}

void TFinalTieBreakDlg::ApplyEnablingRule()
{
    // Choices 0 and 1 need no second tie-break: the second box is greyed and set back to 0, which
    // OK then stores. From 2 on it can be used.
    const bool second = TieBreak1Box->currentIndex() > 1;
    TieBreak2Box->setEnabled(second);
    TieBreak2Label->setEnabled(second);
    if (!second)
        TieBreak2Box->setCurrentIndex(0);
}
