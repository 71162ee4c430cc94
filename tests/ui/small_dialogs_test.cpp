/*
 * Checks the message dialog with its do-not-show box and the progress window through their real
 * widgets. The message dialog blocks its caller, so AnswerInfo passes the opening call to
 * WatchWhile and answers from a callback, bringing the layout back in an InfoAnswer. The progress
 * tests need no callback, since Start returns while the window is still up. The fixture resets the
 * global gSettings around each test.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "model/settings/Settings.h"
#include "support/EventLoopWatch.h"
#include "support/TempHome.h"
#include "support/UiApp.h"
#include "ui/main/InfoMessageDlg.h"
#include "ui/main/ProgressDlg.h"

namespace {

// gSettings is global, so a flag ticked in one test could keep the dialog from opening in the
// next; hence the reset on both sides.
class SmallDialogs : public UiApp {
protected:
    SmallDialogs() { gSettings = Settings(); }
    ~SmallDialogs() override { gSettings = Settings(); }
    TempHome home;
};

// What the info dialog showed.
struct InfoAnswer {
    bool shown = false;
    int width = 0;
    int labelRight = 0;
    int okCentre = 0;
    QString caption;
};

// Runs the command and, once the info dialog it opens is open, notes its layout, ticks the box when
// asked and presses OK.
void AnswerInfo(InfoAnswer& answer, bool tick, const std::function<void()>& command)
{
    // Returning false means no dialog is up yet and the watch goes on; true ends it. If the
    // command returns without opening a dialog, answer keeps its defaults, so shown stays false.
    WatchWhile(command, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return false;
        answer.shown = true;
        answer.width = dialog->width();
        auto* label = dialog->findChild<QLabel*>("InfoTextLabel");
        answer.labelRight = label->x() + label->width();
        auto* ok = dialog->findChild<QPushButton*>("OKBtn");
        answer.okCentre = ok->x() + (ok->width() + 8) / 2;
        answer.caption = dialog->windowTitle();
        EXPECT_FALSE(dialog->findChild<QCheckBox*>("DoNotShowAgainBox")->isChecked()) << "starts clear";
        dialog->findChild<QCheckBox*>("DoNotShowAgainBox")->setChecked(tick);
        ok->click();
        return true;
    });
}

}  // namespace

TEST_F(SmallDialogs, InfoMessageKeepsItsDoNotShowFlagAcrossASettingsReload)
{
    TInfoMessageDlg dialog(nullptr);
    const char* text = "The races of this class have been sorted by their drivers' times in the last round.";
    InfoAnswer first;
    AnswerInfo(first, false, [&] { dialog.ShowMessage(text, gSettings.GetDoNotShowAgainFlag(3)); });
    EXPECT_TRUE(first.shown);
    EXPECT_EQ(first.caption, "Information");
    EXPECT_EQ(first.width, first.labelRight + 20);
    EXPECT_LE(std::abs(first.okCentre - first.width / 2), 1) << "OK centred";
    EXPECT_EQ(gSettings.GetDoNotShowAgainFlag(3), 0);

    InfoAnswer second;
    AnswerInfo(second, true, [&] { dialog.ShowMessage("Short", gSettings.GetDoNotShowAgainFlag(3), "Sorted"); });
    EXPECT_EQ(second.caption, "Sorted");
    EXPECT_LT(second.width, first.width);
    EXPECT_GE(second.width, 150);
    gSettings.Save();
    // Blanks the settings in memory, so the 1 expected below has to come from what Save wrote and
    // Load read.
    gSettings = Settings();
    gSettings.Load();
    EXPECT_EQ(gSettings.GetDoNotShowAgainFlag(3), 1);

    InfoAnswer third;
    // Flag 3 is now 1, so ShowMessage must return without opening a dialog.
    AnswerInfo(third, false, [&] { dialog.ShowMessage(text, gSettings.GetDoNotShowAgainFlag(3)); });
    EXPECT_FALSE(third.shown);
}

// The second argument of Start decides the end: with false the window stays at 100 until Finish,
// with true SetProgress(100) hides it. Reusing the dialog also shows that Start takes the bar from
// 100 back to 0.
TEST_F(SmallDialogs, ProgressStaysAtAFullBarUntilFinishedUnlessItClosesItself)
{
    TProgressDlg dialog(nullptr);
    dialog.Start("Sorting Crystals", false);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.findChild<QLabel*>("ActionLabel")->text(), "Sorting Crystals");
    dialog.SetProgress(100);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.findChild<QProgressBar*>("ProgressBar")->value(), 100);
    dialog.Finish();
    EXPECT_FALSE(dialog.isVisible());

    dialog.Start("Sorting Crystals", true);
    EXPECT_EQ(dialog.findChild<QProgressBar*>("ProgressBar")->value(), 0);
    dialog.SetProgress(40);
    EXPECT_TRUE(dialog.isVisible());
    dialog.SetProgress(100);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SmallDialogs, AClickQueuedDuringProgressNeverRunsInsideIt)
{
    QWidget screen;
    auto* button = new QPushButton("Sort", &screen);
    button->resize(80, 30);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    TProgressDlg dialog(nullptr);
    dialog.Start("Sorting Crystals", false);
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    // The operator clicks the screen's window between two steps of the operation.
    const QPoint at = button->mapTo(&screen, button->rect().center());
    for (int percent = 10; percent <= 100; percent += 10) {
        // Sent to the window and not straight to the button, so that Qt's modal blocking can drop
        // it. Ten clicks are made here; the final count of 1, not 11, shows they are discarded and
        // not held back until Finish.
        QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {}, at);
        dialog.SetProgress(percent);
    }
    EXPECT_EQ(clicks, 0);
    dialog.Finish();
    QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 1) << "the screen takes clicks again";
}
