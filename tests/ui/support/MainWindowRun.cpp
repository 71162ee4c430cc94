/*
 * Starts and ends the main window for a test. The constructor builds window and dialogs, waits for
 * activation and runs posted events; the destructor undoes this and empties the global models for
 * the next test.
 */
#include "support/MainWindowRun.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "runtime/trace/DebugTrace.h"
#include "ui/main/Dialogs.h"

MainWindowRun::MainWindowRun(std::vector<std::string> arguments, TimingHardwareSetup setup)
    : controller(std::move(setup))
{
    // A program's start empties the trace; a window before this one closed it.
    ReopenDebugTrace();
    window = new TMainDlg(std::move(arguments), controller);
    CreateDialogs(window);
    window->show();
    QApplication::setActiveWindow(window);
    // Records a failure but carries on, so the object is still fully built.
    if (!QTest::qWaitForWindowActive(window))
        ADD_FAILURE() << "the main window never became active";
    Settle();
}

MainWindowRun::~MainWindowRun()
{
    // Dialogs go before the window they were created with; the controller, a member, outlives
    // both.
    DestroyDialogs();
    delete window;
    gMeeting.Reset(false);
    gChampionship.Reset(false);
    gArchive.Reset(false);
}

std::unique_ptr<MainWindowRun> MainWindowRun::OverTheMeeting()
{
    gSettings.Save();
    auto run = std::make_unique<MainWindowRun>();
    run->window->UpdateSaveAllButtons();
    Settle();
    return run;
}

void MainWindowRun::Settle()
{
    // Handling an event may post another, so later rounds pick up what earlier ones left.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
}
