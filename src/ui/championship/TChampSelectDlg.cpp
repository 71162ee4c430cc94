/*
 * Asks which championship round a meeting's points belong to and how several final legs are to be
 * scored. The constructor builds the widgets once, and each show refills them from gChampionship
 * and gMeeting, so entries left from a cancelled showing don't come back. The getters read the
 * widgets directly and nothing here writes to the championship, so a caller has to fetch the
 * answers and apply them itself.
 */
#include "ui/championship/TChampSelectDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/settings/RegionStrings.h"
#include "platform/qt/QtText.h"
#include "runtime/trace/CheckAssertion.h"
#include "ui/kit/DialogButtons.h"
#include "ui/kit/FieldKeys.h"
#include "ui/kit/VisualCheck.h"

TChampSelectDlg* ChampSelectDlg = nullptr;

TChampSelectDlg::TChampSelectDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("ChampSelectDlg");
    setWindowTitle("Add Championship Points");
    auto* roundGroup = new QGroupBox(this);
    RoundNoEdit = new QLineEdit(roundGroup);
    RoundNoEdit->setObjectName("RoundNoEdit");
    RoundNoEdit->setMaximumWidth(40);
    SetNumericKeys(RoundNoEdit);
    UpdateAbilitiesCheck = new QCheckBox(roundGroup);
    UpdateAbilitiesCheck->setObjectName("UpdateAbilitiesCheck");
    UpdateAbilitiesCheck->setChecked(true);
    auto* roundForm = new QFormLayout(roundGroup);
    roundForm->addRow("Enter Round Number:", RoundNoEdit);
    roundForm->addRow("Update Member Abilities:", UpdateAbilitiesCheck);

    MultiLegGroup = new QGroupBox(this);
    MultiLegGroup->setObjectName("MultiLegGroup");
    OneChampRoundRadio = new QRadioButton(MultiLegGroup);
    OneChampRoundRadio->setObjectName("OneChampRoundRadio");
    MultiChampRoundsRadio = new QRadioButton(MultiLegGroup);
    MultiChampRoundsRadio->setObjectName("MultiChampRoundsRadio");
    legChoice = new QButtonGroup(this);
    legChoice->addButton(OneChampRoundRadio, ChampMultiLegMode_Overall);
    legChoice->addButton(MultiChampRoundsRadio, ChampMultiLegMode_PerLeg);
    auto* legs = new QVBoxLayout(MultiLegGroup);
    legs->addWidget(OneChampRoundRadio);
    legs->addWidget(MultiChampRoundsRadio);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "OK", "OKBtn", "Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(roundGroup);
    layout->addWidget(MultiLegGroup);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    SetRegionalCaptions();
    ChampSelectDlg = this;
}

TChampSelectDlg::~TChampSelectDlg()
{
    // A dialog built later takes over the global pointer, so an older one being destroyed must
    // leave it alone.
    if (ChampSelectDlg == this)
        ChampSelectDlg = nullptr;
}

void TChampSelectDlg::SetRegionalCaptions()
{
    // Runs in the constructor and again at every show, so region words that change between two
    // showings still reach the captions.
    const QString final = QText(GetRegionString(eRegionString_Final));
    MultiLegGroup->setTitle("Multi-Leg " + QText(GetRegionString(eRegionString_Finals)));
    OneChampRoundRadio->setText("One Championship round (using overall " + final + " results)");
    MultiChampRoundsRadio->setText("Multiple Championship rounds (one for each " + final + " leg)");
}

void TChampSelectDlg::showEvent(QShowEvent* event)
{
    CheckOnVisualThread("Forms\\ChampSelectForm");
    SetRegionalCaptions();
    // The championship counts rounds from 0 and the field from 1: a next round of 4 is shown as 5,
    // and GetRoundIndex turns it back into 4.
    RoundNoEdit->setText(QString::number(gChampionship.GetNextRound() + 1));
    UpdateAbilitiesCheck->setChecked(gChampionship.GetUpdateAbilities());
    const uint8_t mode = gChampionship.GetMultiLegMode();
    if (gMeeting.GetFinalRounds() < 2) {
        // With fewer than two final rounds there is nothing to choose, so both radios are cleared
        // and GetMultiLegMode answers Keep.
        SetMultiLegChoice(false, ChampMultiLegMode_Keep);
    } else {
        // An unrecognised stored mode is reported, then shown with neither radio checked so that
        // the user can still choose.
        const bool known = mode == ChampMultiLegMode_Overall || mode == ChampMultiLegMode_PerLeg;
        CheckAssertion(known, "false", __FILE__, __LINE__);
        SetMultiLegChoice(true, known ? mode : uint8_t{ChampMultiLegMode_Keep});
    }
    RoundNoEdit->setFocus();
    RoundNoEdit->selectAll();
    QDialog::showEvent(event);
}

void TChampSelectDlg::SetMultiLegChoice(bool enabled, uint8_t mode)
{
    MultiLegGroup->setEnabled(enabled);
    // An exclusive group never lets the last checked button go.
    legChoice->setExclusive(false);
    // Keep matches neither comparison, so both buttons end up clear.
    OneChampRoundRadio->setChecked(mode == ChampMultiLegMode_Overall);
    MultiChampRoundsRadio->setChecked(mode == ChampMultiLegMode_PerLeg);
    legChoice->setExclusive(true);
}

int TChampSelectDlg::GetRoundIndex() const
{
    const std::optional<long long> typed = WholeNumber(RoundNoEdit->text());
    // The 1 is taken off in long long, before Clamped32 narrows the value to int.
    return Clamped32(typed.value_or(1) - 1);
}

bool TChampSelectDlg::GetUpdateAbilities() const { return UpdateAbilitiesCheck->isChecked(); }

uint8_t TChampSelectDlg::GetMultiLegMode() const
{
    // Check state alone decides, even while the group is disabled, which is why showEvent clears
    // the radios as well as greying them.
    if (OneChampRoundRadio->isChecked())
        return ChampMultiLegMode_Overall;
    if (MultiChampRoundsRadio->isChecked())
        return ChampMultiLegMode_PerLeg;
    return ChampMultiLegMode_Keep;
}
