/*
 * Checks that calls posted from other threads run on the GUI thread, one after another, and that
 * message boxes show and answer what they were asked. A box blocks its caller, so the tests open
 * it under WatchWhile, whose second function notes and clicks it while it is open. Lists filled by
 * posted calls need no lock, because the GUI thread both fills and reads them.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QMessageBox>
#include <QTest>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/QtMessagePresenter.h"
#include "platform/qt/VisualThreadHandOff.h"
#include "runtime/threads/VisualThread.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/DumpAllowance.h"
#include "support/EventLoopWatch.h"
#include "support/QtApp.h"
#include "support/StateWait.h"
#include "support/TempHome.h"

namespace {

// The hand-off bound to this test's event loop, the Qt presenter installed.
class HandOff : public QtApp {
protected:
    // The base class and the presenter are built before this body runs, so both are ready when the
    // hand-off is bound and the presenter installed.
    HandOff()
    {
        VisualThreadHandOff::Bind();
        SetMessagePresenter(&presenter);
    }
    ~HandOff() override
    {
        // The presenter is a member and goes after this body, so the global pointer to it is
        // cleared first.
        SetMessagePresenter(nullptr);
        VisualThreadHandOff::Unbind();
    }

    TempHome home;
    QtMessagePresenter presenter;
};

using HandOffConcurrency = HandOff;
using QtPresenter = HandOff;

// What a box showed.
struct BoxSeen {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
};

// Answers the open box with the button, after noting what it shows; false when none is open.
bool AnswerOpenBox(BoxSeen& seen, QMessageBox::StandardButton answer)
{
    // The cast gives null both when no modal window is open and when the open one is not a message
    // box, so this can be called again until a box appears.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return false;
    // Noted before the click, which ends the box. A box without a default button leaves that text
    // empty.
    seen = {box->windowTitle(), box->text(), box->icon(),
            box->defaultButton() ? box->defaultButton()->text() : QString()};
    box->button(answer)->click();
    return true;
}

}  // namespace

TEST_F(HandOffConcurrency, CallsFromTwoWorkersRunInTheirOrderOnTheGuiThread)
{
    constexpr int cCalls = 200;
    std::vector<std::pair<int, int>> ran;
    std::atomic<int> offThread{0};
    auto worker = [&](int id) {
        for (int n = 0; n < cCalls; ++n)
            VisualThread::Post([&, id, n] {
                // Adds 1 for a call on the wrong thread. The counter is atomic because such calls
                // could overlap.
                offThread += !VisualThread::AmOnVisualThread();
                ran.emplace_back(id, n);
            });
    };
    std::thread first(worker, 1);
    std::thread second(worker, 2);
    // The event loop stands still during the joins, so Post has to return without waiting for its
    // call to run; otherwise the test would hang here.
    first.join();
    second.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2 * cCalls; }, cStateWait.count()));
    EXPECT_EQ(offThread, 0);
    // Indexed by worker id, so entry 0 is unused. The two workers may interleave freely: (1,0),
    // (2,0), (1,1) passes, while (1,1) before (1,0) fails.
    int next[3] = {0, 0, 0};
    for (auto [id, n] : ran)
        EXPECT_EQ(n, next[id]++) << "worker " << id;
}

TEST_F(HandOffConcurrency, ACallWithAnOpenBoxHoldsTheNext)
{
    std::vector<std::string> ran;
    bool secondRanWhileBoxOpen = true;
    BoxSeen seen;
    std::thread worker([&] {
        VisualThread::Post([&] {
            QElapsedTimer open;
            open.start();
            // Answered once the second call has had 50 ms to run, as it must not, beside the box.
            WatchWhile([] { ShowMessage("First", "Information", MessageButtons_Ok, MessageIcon_Information); },
                       [&] {
                           secondRanWhileBoxOpen = ran.size() > 1;
                           // The time is tested first, so the box cannot be answered before the 50
                           // ms are over.
                           return open.hasExpired(50) && AnswerOpenBox(seen, QMessageBox::Ok);
                       });
            ran.push_back("first");
        });
        VisualThread::Post([&] { ran.push_back("second"); });
    });
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, cStateWait.count()));
    EXPECT_FALSE(secondRanWhileBoxOpen);
    // "first" is pushed only after its box has closed, so a second call that ran beside the box
    // would stand ahead of it.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(seen.text, "First");
}

TEST_F(QtPresenter, BoxesShowCaptionIconAndDefaultAnswer)
{
    struct Case {
        MessageButtons buttons;
        MessageIcon icon;
        // With cMessageFirstButton the default is OK or Yes, whichever comes first; the cMessageNo
        // row moves it to No.
        int defaultAnswer;
        QMessageBox::StandardButton click;
        QMessageBox::Icon expectedIcon;
        QString expectedDefault;
        int expectedAnswer;
    };
    // The last row clicks Cancel while Yes is the default, which shows that the answer comes from
    // the button clicked.
    const std::vector<Case> cases = {
        {MessageButtons_Ok, MessageIcon_Error, cMessageFirstButton, QMessageBox::Ok, QMessageBox::Critical, "OK",
         cMessageOk},
        {MessageButtons_YesNo, MessageIcon_Question, cMessageFirstButton, QMessageBox::Yes, QMessageBox::Question,
         "&Yes", cMessageYes},
        {MessageButtons_YesNo, MessageIcon_Warning, cMessageNo, QMessageBox::No, QMessageBox::Warning, "&No",
         cMessageNo},
        {MessageButtons_Ok, MessageIcon_Information, cMessageFirstButton, QMessageBox::Ok, QMessageBox::Information,
         "OK", cMessageOk},
        {MessageButtons_YesNoCancel, MessageIcon_Question, cMessageFirstButton, QMessageBox::Cancel,
         QMessageBox::Question, "&Yes", cMessageCancel},
    };
    for (const Case& c : cases) {
        BoxSeen seen;
        int answer = 0;
        // "Caf\xe9" is Windows-1252.
        WatchWhile([&] { answer = ShowMessage("Caf\xe9 <b>open</b>", "Confirm", c.buttons, c.icon, c.defaultAnswer); },
                   [&] { return AnswerOpenBox(seen, c.click); });
        EXPECT_EQ(answer, c.expectedAnswer);
        EXPECT_EQ(seen.caption, "Confirm");
        // The single byte E9 has to arrive as U+00E9, and the tags as they were given.
        EXPECT_EQ(seen.text, QString::fromUtf8("Caf\u00e9 <b>open</b>"));
        EXPECT_EQ(seen.icon, c.expectedIcon);
        // An ampersand marks a shortcut letter, so it is dropped on both sides and "&Yes" equals
        // "Yes". The expected text is copied because remove changes the string in place.
        EXPECT_EQ(seen.defaultButton.remove('&'), QString(c.expectedDefault).remove('&'));
    }
}

TEST_F(QtPresenter, OffTheGuiThreadNoBoxIsDrawn)
{
    DumpAllowance allowance;
    int question = 0;
    int notice = 0;
    std::thread worker([&] {
        question = ShowMessage("Stop?", "Confirm", MessageButtons_YesNo, MessageIcon_Question);
        notice = ShowMessage("Later", "Information", MessageButtons_Ok, MessageIcon_Information);
    });
    // No event loop runs during the join, so both calls have to answer without waiting for a box:
    // No for the question, OK for the notice.
    worker.join();
    EXPECT_EQ(question, cMessageNo);
    EXPECT_EQ(notice, cMessageOk);
    EXPECT_EQ(DumpsWritten(), 2) << "each is a failed check";

    BoxSeen seen;
    // The notice is posted: its box opens in the wait.
    WatchWhile([&] { EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.text.isEmpty(); }, cStateWait.count())); },
               [&] { return AnswerOpenBox(seen, QMessageBox::Ok); });
    EXPECT_EQ(seen.text, "Later");
}

TEST(RecordingPresenter, RecordsTheDefaultAnswer)
{
    RecordingMessagePresenter recorder;
    SetMessagePresenter(&recorder);
    // The three calls cover a default that was given, one left out, which becomes the first
    // button, Yes, and one the box has no button for: No on an OK box is recorded as OK.
    ShowMessage("a", "Confirm", MessageButtons_YesNo, MessageIcon_Question, cMessageNo);
    ShowMessage("b", "Confirm", MessageButtons_YesNo, MessageIcon_Question);
    ShowMessage("c", "Error", MessageButtons_Ok, MessageIcon_Error, cMessageNo);
    // Cleared before the ASSERT, which could leave the test early with the pointer still set to a
    // local object.
    SetMessagePresenter(nullptr);
    const auto boxes = recorder.GetBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].defaultAnswer, cMessageNo);
    EXPECT_EQ(boxes[1].defaultAnswer, cMessageYes);
    EXPECT_EQ(boxes[2].defaultAnswer, cMessageOk);
}
