/*
 * Asks the operator for the race and round to run next and hands them to gRaceTimer. Both numbers
 * are counted from 1 on screen and from 0 in the program: showEvent adds the one and IndexOf takes
 * it off again. OK runs TypedIndex for each field, then RunAgainConfirmed, then SetRaceAndRound,
 * and closes the dialog only when the timer has taken the pair. A refusal at any of these steps
 * leaves the dialog open.
 */
#include "ui/race/TRaceSelectDlg.h"

#include <optional>
#include <string>

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "model/meeting/Meeting.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/errors/VantrelException.h"
#include "timing/race/RaceTimer.h"
#include "ui/kit/DialogButtons.h"
#include "ui/kit/FieldKeys.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VisualCheck.h"

TRaceSelectDlg* RaceSelectDlg = nullptr;

namespace {

// A typed race or round counted from 1, as the timer's index: none when the field is empty or holds no
// number from 1 on; a number past every race and round becomes 255, which the timer refuses.
std::optional<uint8_t> IndexOf(const QLineEdit* edit)
{
    const std::optional<long long> number = WholeNumber(edit->text());
    if (!number || *number < 1)
        return std::nullopt;
    // The range is tested on the wide number because the cast keeps only the low 8 bits: 257 would
    // give 256, which is stored as 0 and silently chooses the first race. A typed 20 gives 19.
    return *number <= 256 ? static_cast<uint8_t>(*number - 1) : uint8_t{255};
}

// A heat already run in the round chosen runs again only when the operator says so: its end replaces
// the result of each driver who makes a lap in it.
bool RunAgainConfirmed(uint8_t race, uint8_t round)
{
    // A race past the meeting's last raises no question and is left for SetRaceAndRound to judge.
    // The test comes first, so HasRaceRunInRound is asked only about races below GetNoOfRaces.
    if (race >= gMeeting.GetNoOfRaces() || !gMeeting.HasRaceRunInRound(race, round))
        return true;
    const std::string where = round == gMeeting.GetCurrentRound() ? "this round" : "round " + std::to_string(round + 1);
    const std::string text = "Race " + std::to_string(race + 1) + " has already been run in " + where +
                             ".\nRun it again? A lap made in it replaces its driver's result; a car that makes none "
                             "keeps it.";
    return ShowMessage(text, "Confirm", MessageButtons_YesNo, MessageIcon_Question) == cMessageYes;
}

}

TRaceSelectDlg::TRaceSelectDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("RaceSelectDlg");
    setWindowTitle("Select Race/Round");
    auto* group = new QGroupBox(this);
    RaceNoEdit = new QLineEdit(group);
    RaceNoEdit->setObjectName("RaceNoEdit");
    RoundNoEdit = new QLineEdit(group);
    RoundNoEdit->setObjectName("RoundNoEdit");
    auto* form = new QFormLayout(group);
    form->addRow("Race:", RaceNoEdit);
    form->addRow("Round:", RoundNoEdit);
    for (QLineEdit* edit : {RaceNoEdit, RoundNoEdit}) {
        SetNumericKeys(edit);
        SetDigitsOnly(edit);
    }

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "&OK", "OkBtn", "Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &TRaceSelectDlg::OkBtnClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // The layout fixes the dialog's size, so the room for the title has to come from the layout
    // too: a strut in a vertical box sets its least width.
    layout->addStrut(WindowTitleWidth(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    RaceSelectDlg = this;
}

TRaceSelectDlg::~TRaceSelectDlg()
{
    // If another dialog has taken the pointer over since, it is left alone.
    if (RaceSelectDlg == this)
        RaceSelectDlg = nullptr;
}

void TRaceSelectDlg::showEvent(QShowEvent* event)
{
    // Filled again at each showing, so numbers typed and then cancelled do not come back.
    RaceNoEdit->setText(QString::number(gMeeting.GetCurrentRace() + 1));
    RoundNoEdit->setText(QString::number(gMeeting.GetCurrentRound() + 1));
    RaceNoEdit->setFocus();
    QDialog::showEvent(event);
}

void TRaceSelectDlg::OkBtnClick()
{
    CheckOnVisualThread("Forms\\RaceSelectForm");
    const std::optional<uint8_t> race = TypedIndex(RaceNoEdit, "race");
    if (!race)
        return;
    const std::optional<uint8_t> round = TypedIndex(RoundNoEdit, "round");
    // An unusable round returns before the question, because *round may be read only when it holds
    // a value.
    if (!round || !RunAgainConfirmed(*race, *round))
        return;
    try {
        // An exception here skips accept, so the operator can try another number.
        gRaceTimer.SetRaceAndRound(*race, *round);
        accept();
    } catch (const VantrelException& e) {
        e.Show();
    }
}

std::optional<uint8_t> TRaceSelectDlg::TypedIndex(QLineEdit* edit, const char* what)
{
    const std::optional<uint8_t> index = IndexOf(edit);
    if (!index) {
        ShowMessage(std::string("Please enter the number of the ") + what + ", counted from 1.", "Error",
                    MessageButtons_Ok, MessageIcon_Error);
        edit->setFocus();
        edit->selectAll();
    }
    return index;
}
