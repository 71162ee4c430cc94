/*
 * Sets up the application object and the globals for a screen test, and plays the operator at
 * dialogs, grids and fields by sending real key events. A command that shows a dialog with exec()
 * blocks its caller, so the helpers for dialogs are called before the command: WhenModal leaves a
 * timer behind, which fires inside the dialog's own event loop and runs the action there.
 * AnswerChoosers builds on it for a row of file choosers.
 */
#include "ScreenFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"
#include "runtime/threads/ThreadId.h"
#include "runtime/threads/VisualThread.h"
#include "support/StateWait.h"
#include "ui/kit/AltKeys.h"

namespace {

// One row of the club's table; a bodyNumber of 0 stands in the rows whose member has none.
struct ClubMember {
    uint16_t number;
    const char* name;
    uint8_t classIndex;
    std::vector<uint8_t> crystals;
    int32_t bodyNumber;
};

// UK crystal 0 is 665, each next one 10 kHz higher.
const std::vector<ClubMember> cClub = {
    {1, "Alan Smith", 0, {0, 1}, 0},     {2, "Bob Jones", 0, {2}, 1234},   {3, "Carl Smithers", 0, {0}, 0},
    {4, "Dave Brown", 1, {3}, 1235},     {5, "Eric Green", 1, {4}, 1235},  {6, "Fred Black", 1, {0}, 0},
};

}

ScreenTest::ScreenTest()
{
    // QApplication keeps references to argc and argv, so both are members that outlive it.
    app = std::make_unique<QApplication>(argc, argv);
    KeepAltKeysFromTyping();
    VisualThread::SetVisualThreadId(CurrentThreadId());
    SetMessagePresenter(&presenter);
    gSettings = Settings();  // its default folders in this home
    gCrystalDatabase.SelectRegion(0);
    gMeeting.Reset(false);
    gArchive.Reset(false);
}

ScreenTest::~ScreenTest()
{
    // The globals outlive the test, so they are emptied while the application and the presenter
    // still stand.
    gMeeting.Reset(false);
    gArchive.Reset(false);
    // Calls still posted (the Resets' among them) would reach the next test's screens.
    VisualThread::RunPending();
    SetMessagePresenter(nullptr);
    app.reset();
}

void ScreenTest::MakeClub()
{
    gArchive.New();
    gArchive.GetClass(0).Set("Touring");
    gArchive.GetClass(1).Set("Buggy");
    for (const ClubMember& m : cClub)
        gArchive.AddMember(ArchiveMember(m.number, m.name, m.classIndex, 255, 50, m.crystals, 255, 255, 0, m.bodyNumber),
                           true);
    gMeeting.New(true);
}

void ScreenTest::Book(const std::vector<uint16_t>& members)
{
    // Takes the first of the member's crystals, so each member booked needs at least one.
    for (uint16_t member : members)
        gMeeting.AddDriver(Driver(member, false, 255, 255, gArchive.GetMember(member).GetCrystals().front(), 0));
}

std::vector<std::string> ScreenTest::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const RecordingMessagePresenter::Box& box : presenter.GetBoxes())
        texts.push_back(box.text);
    return texts;
}

// Looks for a visible modal dialog every 5 ms until cStateWait has passed. The timer and the clock
// live on after this call returns, as the dialog opens later.
void WhenModal(std::function<void(QWidget* dialog)> action)
{
    auto* timer = new QTimer(QApplication::instance());
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, action] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog && dialog->isVisible()) {
            // Stopped before anything else: the wait below and the action both process events, and
            // a running timer would start the action again. The timer is deleted later because
            // this is its own callback.
            timer->stop();
            timer->deleteLater();
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            action(dialog);
        } else if (waited->hasExpired(cStateWait.count())) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog opened";
        }
    });
    timer->start(5);
}

ScriptedChooser::ScriptedChooser()
{
    // The script holds this object's address, so the destructor has to take it out again.
    SetFileChooserScript([this](const FileChooserRequest& request) {
        asked.push_back(request);
        if (answers.empty())
            return std::string();
        // Answers are used up from the front, so a test can add more at the end between two
        // choosers.
        std::string answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
}

ScriptedChooser::~ScriptedChooser() { SetFileChooserScript(nullptr); }

void AnswerChooser(int filter, const char* typed) { AnswerChoosers({{filter, typed}}); }

// Answers the first chooser and then calls itself with the rest: two answers arm one wait, the
// first dialog's action arms the second, and the empty list left after that ends the chain.
void AnswerChoosers(std::vector<ChooserAnswer> answers)
{
    if (answers.empty())
        return;
    WhenModal([answers](QWidget* dialog) {
        const auto [filter, typed] = answers.front();
        auto* filters = Find<QComboBox>(dialog, "fileTypeCombo");
        filters->setFocus();
        // The filter counts from 1 and the list from 0: filter 3 with the first entry current
        // presses Down twice, to index 2. A filter beyond the list's end presses nothing, as the
        // loop could not reach it.
        while (filter > 0 && filters->currentIndex() != filter - 1 && filter <= filters->count())
            QTest::keyClick(filters, filters->currentIndex() < filter - 1 ? Qt::Key_Down : Qt::Key_Up);
        auto* name = Find<QLineEdit>(dialog, "fileNameEdit");
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
        // Still open, the dialog has refused the name; left so, it would keep the command's exec()
        // from returning.
        if (dialog->isVisible())
            static_cast<QDialog*>(dialog)->reject();
        // The next one opens once this one has closed.
        AnswerChoosers({answers.begin() + 1, answers.end()});
    });
}

QLineEdit* OpenCellEditor(QTableWidget* grid, int row, int column)
{
    // Editors closed before this one finish their queued close first.
    QCoreApplication::processEvents();
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    // The one over the cell when Enter's walk has opened another cell's editor meanwhile.
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QLineEdit* shown = nullptr;
    // The viewport can hold several editors at once, as a closed one is deleted only later. A
    // visible one over the cell wins, then the first visible one anywhere.
    for (QLineEdit* editor : grid->viewport()->findChildren<QLineEdit*>()) {
        if (editor->isVisible() && editor->geometry().intersects(cell))
            return editor;
        if (editor->isVisible() && !shown)
            shown = editor;
    }
    if (shown)
        return shown;
    ADD_FAILURE() << "no editor at " << row << ", " << column;
    return nullptr;
}

QLineEdit* TypeIntoCell(QTableWidget* grid, int row, int column, const QString& text)
{
    grid->setFocus();
    QLineEdit* editor = OpenCellEditor(grid, row, column);
    if (!editor)
        return nullptr;
    editor->setFocus();
    // With the whole text selected, the first key typed replaces it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return editor;
}

QAction* MenuAction(QToolButton* button, const QString& text)
{
    for (QAction* action : button->menu()->actions())
        if (action->text() == text)
            return action;
    ADD_FAILURE() << "no menu action " << text.toStdString();
    return nullptr;
}

void LeaveField(QWidget* field, const std::string& how, const std::function<void()>& command)
{
    // TypeIntoCell gives null after its failure is already on record, so its result can be passed
    // straight in.
    if (!field)
        return;
    if (how == "Enter")
        QTest::keyClick(field, Qt::Key_Return);
    else if (how == "Tab")
        QTest::keyClick(field, Qt::Key_Tab);
    else
        command();
}
