#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hardware/TimingHardwareController.h"
#include "ui/main/MainDlg.h"

// The main window and the dialogs made as the program makes them, with the run's own controller,
// shown and past its first show, its trace started afresh in the current home. Gone, it closes the
// meeting, championship and archive it left.
class MainWindowRun {
public:
    explicit MainWindowRun(std::vector<std::string> arguments = {"vantrel"}, TimingHardwareSetup setup = {});
    ~MainWindowRun();
    MainWindowRun(const MainWindowRun&) = delete;
    MainWindowRun& operator=(const MainWindowRun&) = delete;

    // The window over the meeting opened before it, its screen buttons following that meeting; a
    // settings file is saved first, so that start-up asks for no region.
    static std::unique_ptr<MainWindowRun> OverTheMeeting();

    // Runs what the window posted.
    static void Settle();

    TimingHardwareController controller;
    TMainDlg* window;
};
