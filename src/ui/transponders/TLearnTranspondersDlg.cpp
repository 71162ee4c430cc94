/*
 * Runs a learning session on a TrMonitor and shows its progress. Showing the dialog loads the
 * learner and resets the car range, Learn starts it with a callback that redraws the counts, and
 * Stop or closing ends it. The learning flag marks a session that still has to be stopped, so the
 * paths that end one check it first. The callback reaches the dialog through a shared holder that
 * the destructor empties, since a refresh may arrive after the dialog has gone.
 */
#include "ui/transponders/TLearnTranspondersDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/errors/VantrelException.h"
#include "timing/practice/TrMonitor.h"
#include "ui/kit/FieldControls.h"
#include "ui/kit/VisualCheck.h"

TLearnTranspondersDlg* LearnTranspondersDlg = nullptr;

namespace {

constexpr const char* cSource = "Forms\\LearnTranspondersForm";
constexpr int cCarsPerEntry = 10;

QLabel* MakeLabel(QWidget* parent, const char* name, const char* colourAndWeight)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    if (colourAndWeight)
        label->setStyleSheet(colourAndWeight);
    return label;
}

}

// The learner is held by reference, so it must outlive the dialog.
TLearnTranspondersDlg::TLearnTranspondersDlg(QWidget* parent, TrMonitor* monitor)
    : QDialog(parent), monitor(monitor ? *monitor : gTrMonitor), self(std::make_shared<TLearnTranspondersDlg*>(this))
{
    setObjectName("LearnTranspondersDlg");
    setWindowTitle("Learn Transponders");
    NewTrLabel = MakeLabel(this, "NewTrLabel", nullptr);
    TotalTrLabel = MakeLabel(this, "TotalTrLabel", nullptr);
    StatusLabel = MakeLabel(this, "StatusLabel", "color: #FF0000; font-weight: bold;");
    StatusLabel->setAlignment(Qt::AlignCenter);
    QLabel* note = MakeLabel(this, "NoteLabel", "color: #0000FF; font-weight: bold;");
    note->setText("Use this screen to allow Vantrel to recognise handout transponders");
    note->setWordWrap(true);
    CarNumbersBox = new QComboBox(this);
    CarNumbersBox->setObjectName("CarNumbersBox");
    // Gives ten entries, from Cars 1-10 to Cars 91-100. They are added before the signal is
    // connected, so the first one does not trigger CarNumbersBoxChange.
    for (int first = 1; first <= 91; first += cCarsPerEntry)
        CarNumbersBox->addItem(QString("Cars %1-%2").arg(first).arg(first + cCarsPerEntry - 1));
    LearnBtn = MakePushButton(this, "LearnBtn", "Learn", "Starts learning transponders");
    LearnBtn->setDefault(true);
    StopBtn = MakePushButton(this, "StopBtn", "Stop", "Stops learning transponders");
    StopBtn->setEnabled(false);
    ClearNewBtn = MakePushButton(this, "ClearNewBtn", "Clear New", "Clears transponders learnt this session");
    ClearAllBtn = MakePushButton(this, "ClearAllBtn", "Clear All", "Clears all learnt transponders");

    auto* counts = new QGridLayout;
    counts->addWidget(new QLabel("New Transponders:", this), 0, 0);
    counts->addWidget(NewTrLabel, 0, 1);
    counts->addWidget(new QLabel("Total Transponders:", this), 1, 0);
    counts->addWidget(TotalTrLabel, 1, 1);
    counts->addWidget(new QLabel("Use these transponders for:", this), 2, 0);
    counts->addWidget(CarNumbersBox, 2, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {LearnBtn, StopBtn, ClearNewBtn, ClearAllBtn})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(counts);
    layout->addWidget(StatusLabel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(CarNumbersBox, &QComboBox::currentIndexChanged, this, &TLearnTranspondersDlg::CarNumbersBoxChange);
    connect(LearnBtn, &QPushButton::clicked, this, &TLearnTranspondersDlg::LearnBtnClick);
    connect(StopBtn, &QPushButton::clicked, this, &TLearnTranspondersDlg::StopBtnClick);
    connect(ClearNewBtn, &QPushButton::clicked, this, &TLearnTranspondersDlg::ClearNewBtnClick);
    connect(ClearAllBtn, &QPushButton::clicked, this, &TLearnTranspondersDlg::ClearAllBtnClick);
    LearnTranspondersDlg = this;
}

TLearnTranspondersDlg::~TLearnTranspondersDlg()
{
    *self = nullptr;
    // Hiding normally stops the session, but a hide issued by the base destructor no longer
    // reaches this class's hideEvent. Errors are swallowed because an exception leaving a
    // destructor ends the program.
    if (learning) {
        try {
            monitor.Stop();
        } catch (const VantrelException&) {
        }
    }
    if (LearnTranspondersDlg == this)
        LearnTranspondersDlg = nullptr;
}

void TLearnTranspondersDlg::showEvent(QShowEvent* event)
{
    monitor.Load();
    ShowCounts();
    StatusLabel->setText("- Click 'Learn' To Begin -");
    CarNumbersBox->setCurrentIndex(0);
    // Set explicitly because setCurrentIndex emits nothing when the box is already at entry 0.
    monitor.SetCarOffset(0);
    QDialog::showEvent(event);
}

void TLearnTranspondersDlg::hideEvent(QHideEvent* event)
{
    // Closing the dialog stops learning; a window system's own hiding does not.
    if (!event->spontaneous())
        StopLearning();
    QDialog::hideEvent(event);
}

void TLearnTranspondersDlg::ShowCounts()
{
    CheckOnVisualThread(cSource);
    NewTrLabel->setText(QString::number(monitor.GetNewCount()));
    TotalTrLabel->setText(QString::number(monitor.GetTotalCount()));
}

// Turns the entry into the offset of its first car: entry 3, Cars 31-40, gives 30. The largest
// offset, 90, fits the byte. A box without a selection reports -1 and leaves the offset alone.
void TLearnTranspondersDlg::CarNumbersBoxChange(int index)
{
    if (index >= 0)
        monitor.SetCarOffset(static_cast<uint8_t>(cCarsPerEntry * index));
}

void TLearnTranspondersDlg::LearnBtnClick()
{
    CheckOnVisualThread(cSource);
    if (learning)
        return;
    try {
        // The learner posts its refresh to the user-interface thread itself.
        monitor.Start([self = self](TrMonitor&) {
            // The copied holder stays readable after the dialog is deleted; it is then null and
            // the refresh does nothing.
            if (*self)
                (*self)->ShowCounts();
        });
        // Set only after Start has returned, so a failed start leaves the buttons as they were and
        // Learn can be tried again.
        learning = true;
        LearnBtn->setEnabled(false);
        StopBtn->setEnabled(true);
        StatusLabel->setText("- Swipe Transponders Now -");
    } catch (const VantrelException& e) {
        e.Show();
    }
}

void TLearnTranspondersDlg::StopBtnClick()
{
    CheckOnVisualThread(cSource);
    StopLearning();
}

void TLearnTranspondersDlg::StopLearning()
{
    if (!learning)
        return;
    // The flag and buttons are reset before Stop, which may throw; the dialog then still reads as
    // stopped. The hide that follows a click on Stop finds the flag clear and does nothing more.
    learning = false;
    LearnBtn->setEnabled(true);
    StopBtn->setEnabled(false);
    StatusLabel->setText("- Done -");
    try {
        monitor.Stop();
    } catch (const VantrelException& e) {
        if (e.GetType() == MessageCode_TransponderStoreFull)
            e.Show();
    }
}

void TLearnTranspondersDlg::ClearNewBtnClick()
{
    // The same Load that showEvent uses. The labels change only through ShowCounts, so it has to
    // follow.
    monitor.Load();
    ShowCounts();
}

void TLearnTranspondersDlg::ClearAllBtnClick()
{
    monitor.ClearAll();
    ShowCounts();
}
