/*
 * Shows transponder hits live in a grid of cells while the dialog holds a client connection to the
 * timing hardware. The hardware's callback copies each hit into a post to the user-interface
 * thread, where AddHit picks the cell. A hit's digit slot fixes its row, and further columns are
 * added when different transponders share a slot. The started flag is true from a successful start
 * until the hardware has been both stopped and disconnected, and the stopping paths act only while
 * it is set.
 */
#include "ui/transponders/TTestAMBDlg.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "hardware/TimingHardwareController.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/threads/VisualThread.h"
#include "runtime/trace/DebugTrace.h"
#include "timing/devices/AudioOut.h"
#include "ui/kit/FieldControls.h"
#include "ui/kit/VisualCheck.h"
#include "ui/transponders/TTransponderFrame.h"

TTestAMBDlg* TestAMBDlg = nullptr;

namespace {

constexpr const char* cSource = "Forms\\TestAMBForm";
constexpr auto cClient = TimingHardwareControllerClient_TestTransponders;
constexpr int cCellStep = 44;
constexpr int cColumnStep = 118;

}

TTestAMBDlg::TTestAMBDlg(QWidget* parent, TimingHardwareController* controller)
    : QDialog(parent), controller(controller), self(std::make_shared<TTestAMBDlg*>(this))
{
    setObjectName("TestAMBDlg");
    setWindowTitle("Test Transponders");
    resize(478, 475);
    setMaximumHeight(475);
    setMinimumWidth(226);

    auto* left = new QWidget(this);
    left->setObjectName("LeftPanel");
    left->setFixedWidth(112);
    StatusLabel = new QLabel(left);
    StatusLabel->setObjectName("StatusLabel");
    StatusLabel->setWordWrap(true);
    StatusLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    StatusLabel->setStyleSheet("color: #FF0000; font-weight: bold;");
    StartBtn = MakePushButton(left, "StartBtn", "Start");
    StartBtn->setDefault(true);
    StopBtn = MakePushButton(left, "StopBtn", "Stop");
    StopBtn->setEnabled(false);
    ClearBtn = MakePushButton(left, "ClearBtn", "Clear");
    auto* buttons = new QVBoxLayout(left);
    buttons->addWidget(StatusLabel);
    buttons->addSpacing(8);
    buttons->addWidget(StartBtn);
    buttons->addWidget(StopBtn);
    buttons->addWidget(ClearBtn);
    buttons->addStretch();

    TrPanel = new QScrollArea(this);
    TrPanel->setObjectName("TrPanel");
    TrPanel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has no parent here because setWidget takes ownership. The scroll area does not resize it by
    // default, so AddColumn sets its size.
    cellArea = new QWidget;
    cellArea->setObjectName("TrCells");
    TrPanel->setWidget(cellArea);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(left);
    layout->addWidget(TrPanel, 1);

    connect(StartBtn, &QPushButton::clicked, this, &TTestAMBDlg::StartBtnClick);
    connect(StopBtn, &QPushButton::clicked, this, &TTestAMBDlg::StopBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TTestAMBDlg::ClearCells);
    ClearCells();
    TestAMBDlg = this;
}

TTestAMBDlg::~TTestAMBDlg()
{
    *self = nullptr;
    FormClose();
    if (TestAMBDlg == this)
        TestAMBDlg = nullptr;
}

TimingHardwareController& TTestAMBDlg::Controller() const
{
    return controller ? *controller : GetTimingHardwareController();
}

void TTestAMBDlg::showEvent(QShowEvent* event)
{
    ClearCells();
    StatusLabel->setText("Click 'Start' To Begin");
    QDialog::showEvent(event);
}

void TTestAMBDlg::hideEvent(QHideEvent* event)
{
    // Closing the dialog gives the decoder back; a window system's own hiding does not.
    if (!event->spontaneous())
        FormClose();
    QDialog::hideEvent(event);
}

// Shared by closing and destruction. If stopping throws, started stays true, so the destructor
// tries once more after a failed close.
void TTestAMBDlg::FormClose()
{
    if (!started)
        return;
    try {
        StopHardware();
    } catch (const VantrelException&) {
    }
}

void TTestAMBDlg::StartBtnClick()
{
    CheckOnVisualThread(cSource);
    if (started)
        return;
    try {
        ClearCells();
        TimingHardwareController& hardware = Controller();
        // Each hit travels by value with its own post, so a burst reaches AddHit whole and in order.
        hardware.Connect(cClient, [self = self](uint8_t kind, uint32_t transponder, uint32_t time, TransponderStatus status) {
            TimerHit hit(kind);
            hit.transponder = transponder;
            hit.time = time;
            hit.status = status;
            VisualThread::Post([self, hit] {
                // The holder is read only inside the post, on the user-interface thread, because
                // the dialog may be deleted between the hit and its turn in the queue.
                if (*self)
                    (*self)->AddHit(hit);
            });
            gAudioOut.QueueSound(SoundKind_TestBeep);
        });
        try {
            hardware.Start(cClient);
        } catch (const VantrelException&) {
            // Connecting comes before Start so that the first hits have a receiver. If Start
            // fails, the connection is undone and the rethrow lets the outer handler show the
            // error, with started still false.
            hardware.Disconnect(cClient);
            throw;
        }
        started = true;
        StartBtn->setEnabled(false);
        StopBtn->setEnabled(true);
        StatusLabel->setText("Swipe Transponders Now");
    } catch (const VantrelException& e) {
        e.Show();
    }
}

void TTestAMBDlg::StopBtnClick()
{
    CheckOnVisualThread(cSource);
    if (!started)
        return;
    try {
        StopHardware();
        StatusLabel->setText("\nDone\n");
    } catch (const VantrelException& e) {
        e.Show();
    }
}

void TTestAMBDlg::StopHardware()
{
    // The flag and buttons change only after both calls succeed; if either throws, Stop stays
    // enabled for another try.
    Controller().Stop(cClient);
    Controller().Disconnect(cClient);
    started = false;
    StartBtn->setEnabled(true);
    StopBtn->setEnabled(false);
}

void TTestAMBDlg::ClearCells()
{
    // The columns hold bare pointers, so the cells are deleted before the list is cleared. One
    // empty column is then put back, starting at 2 again.
    for (const TransponderSet& column : columns)
        for (TTransponderFrame* cell : column)
            delete cell;
    columns.clear();
    nextColumnLeft = 2;
    AddColumn();
}

void TTestAMBDlg::AddColumn()
{
    TransponderSet column;
    for (int row = 0; row < cRows; ++row) {
        auto* cell = new TTransponderFrame(cellArea);
        // Row 2 sits at 2 + 2 * 44 = 90, and the second column starts at 2 + 118 = 120.
        cell->move(nextColumnLeft, 2 + row * cCellStep);
        cell->SetRowNumber(static_cast<uint32_t>(row + 1));
        cell->show();
        column.push_back(cell);
    }
    columns.push_back(column);
    nextColumnLeft += cColumnStep;
    cellArea->resize(nextColumnLeft, 2 + cRows * cCellStep);
}

void TTestAMBDlg::AddHit(const TimerHit& hit)
{
    CheckOnVisualThread(cSource);
    DebugTrace("&&& TestAMBDlg::AddHit. Transponder %i. Hit time %i", static_cast<int>(hit.transponder),
               static_cast<int>(hit.time));
    // The slot indexes a column directly, so it must lie in 0 to cRows - 1.
    const int row = hit.GetDigitSlot();
    for (const TransponderSet& column : columns) {
        TTransponderFrame* cell = column[row];
        // Takes the leftmost cell of the row that is free or already shows this transponder.
        // Columns fill from the left and the dialog empties cells only all together, so a repeat
        // is found before a free cell. With A, B, A in one slot, A takes column 0, B takes column
        // 1, and the second A updates column 0.
        if (!cell->IsInUse() || cell->GetTransponder() == hit.transponder) {
            cell->ShowHit(hit);
            return;
        }
    }
    // The row's cells all belong to other transponders, so the hit opens a new column.
    AddColumn();
    columns.back()[row]->ShowHit(hit);
}
