// The main window as the program starts it, on the platform its environment names (an X server of the
// test's own, with the font resolution of QT_FONT_DPI), in the current home with its settings saved,
// so that start-up asks for no region. A file named by argument 1 is opened as the command line opens
// it; when that shows the championship screen, its points page is shown and each name there told as
// "<name>: needs <n>, has <w>", n the width Qt's own drawing of the cell needs for the name whole and
// w the column's. With "layout" as argument 2, every member field is shown and each view of every
// screen walked (its pages, the race screen's side views, each tab) for fields drawn over another and
// fields lower than their text, each told as "<view>: <a> over <b>" or "<view>: <field> is <h> high,
// needs <n>", and a view that its button did not show as "<view>: not shown". It then says "shown"
// and runs until its input ends.
#include <cstdio>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "hardware/TimingHardwareController.h"
#include "model/settings/Settings.h"
#include "support/FieldPlaces.h"
#include "support/MainWindowRun.h"
#include "ui/kit/AltKeys.h"
#include "ui/kit/VantrelBaseScr.h"
#include "ui/main/Dialogs.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/main/MainDlg.h"

namespace {

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void TellPointsNames()
{
    ChampScr->findChild<QToolButton*>("PointsBtn")->click();
    MainWindowRun::Settle();
    const auto* grid = ChampScr->findChild<TVantrelStringGrid*>("PointsGrid");
    constexpr int cNameColumn = 1;
    const int has = grid->columnWidth(cNameColumn);
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex name = grid->model()->index(row, cNameColumn);
        const int needs = grid->sizeHintForIndex(name).width() + (grid->showGrid() ? 1 : 0);
        Say(name.data().toString().toStdString() + ": needs " + std::to_string(needs) + ", has " + std::to_string(has));
    }
}

void SayLayoutFaults(QWidget* window, const std::string& view)
{
    MainWindowRun::Settle();
    for (const std::vector<std::string>& faults : {Overlaps(window), LowFields(window)})
        for (const std::string& fault : faults)
            Say(view + ": " + fault);
}

void TellLayoutFaults(TMainDlg* window)
{
    struct View {
        const char* name;
        TVantrelBaseScr* screen;
        const char* button;
    };
    for (const View& view : std::initializer_list<View>{{"meeting", MeetingScr, nullptr},
                                                        {"drivers list", DriversScr, "ListButton"},
                                                        {"drivers race table", DriversScr, "RaceTableBtn"},
                                                        {"practice", PracticeScr, nullptr},
                                                        {"race, marshals", RaceScr, "MarshallsBtn"},
                                                        {"race, predictions", RaceScr, "PredictionsBtn"},
                                                        {"race, gaps", RaceScr, "GapsBtn"},
                                                        {"results", ResultsScr, nullptr},
                                                        {"archive", ArchiveScr, nullptr},
                                                        {"championship details", ChampScr, "DetailsBtn"},
                                                        {"championship points", ChampScr, "PointsBtn"},
                                                        {"personal bests", PersonalBestScr, nullptr},
                                                        {"settings", SettingsScr, nullptr}}) {
        window->ShowScreenWithButton(view.screen);
        MainWindowRun::Settle();
        if (view.button) {
            QToolButton* button = view.screen->findChild<QToolButton*>(view.button);
            button->click();
            if (!button->isChecked())
                Say(std::string(view.name) + ": not shown");
        }
        SayLayoutFaults(window, view.name);
        for (QTabWidget* tabs : view.screen->findChildren<QTabWidget*>()) {
            for (int tab = 1; tabs->isVisible() && tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                SayLayoutFaults(window, std::string(view.name) + ", " + tabs->tabText(tab).toStdString());
            }
        }
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Vantrel");
    KeepAltKeysFromTyping();
    const bool layout = argc > 2 && std::string(argv[2]) == "layout";
    if (layout)
        for (void (Settings::*show)(bool) : {&Settings::SetDisplayMemberType, &Settings::SetDisplayCarMake,
                                             &Settings::SetDisplayFormula, &Settings::SetDisplayBRCANo,
                                             &Settings::SetDisplayPaid, &Settings::SetDisplayExcludeFromFinalsSort})
            (gSettings.*show)(true);
    gSettings.Save();
    TimingHardwareController controller;
    auto* window = new TMainDlg({"vantrel", argc > 1 ? argv[1] : ""}, controller);
    CreateDialogs(window);
    window->show();
    // No window manager need make it the active window.
    if (!QTest::qWaitForWindowExposed(window))
        Say("never shown");
    MainWindowRun::Settle();
    if (window->GetCurrentScreen() == ChampScr)
        TellPointsNames();
    if (layout)
        TellLayoutFaults(window);
    Say("shown");
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char text[64];
        if (read(STDIN_FILENO, text, sizeof text) <= 0) {
            input.setEnabled(false);
            QApplication::quit();
        }
    });
    QApplication::exec();
    DestroyDialogs();
    delete window;
    return 0;
}
