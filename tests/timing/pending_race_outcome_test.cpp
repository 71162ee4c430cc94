#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "runtime/errors/Exceptions.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/threads/ThreadId.h"
#include "runtime/threads/VisualThread.h"
#include "support/TraceHome.h"
#include "timing/race/PendingRaceOutcome.h"

namespace {

const auto* const traceHome = ::testing::AddGlobalTestEnvironment(new TraceHome);

const std::string cMeetingOver = "The Meeting is now over.\nSave all files before you close Vantrel.";
const std::string cUpdateThePoints = "All races have now been run.\nDo you wish to update the championship points?";

// The test's thread is the user-interface thread; every box is recorded and a question answered Yes.
class PendingRaceOutcomeTest : public testing::Test {
protected:
    PendingRaceOutcomeTest() {
        VisualThread::SetVisualThreadId(CurrentThreadId());
        presenter.SetAnswer(cMessageYes);
        SetMessagePresenter(&presenter);
    }
    ~PendingRaceOutcomeTest() override {
        PendingRaceOutcome::TellFirst();
        SetMessagePresenter(nullptr);
    }

    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const RecordingMessagePresenter::Box& box : presenter.GetBoxes())
            texts.push_back(box.text);
        return texts;
    }
    // The question at the end of the meeting; a Yes counts in yeses.
    std::exception_ptr UpdateThePoints() {
        return std::make_exception_ptr(VantrelQuestion(MessageCode_UpdatePointsQuestion, [this] { ++yeses; }));
    }

    RecordingMessagePresenter presenter;
    int yeses = 0;
};

TEST_F(PendingRaceOutcomeTest, ItsTurnTellsItWhenNoCommandCameFirst) {
    const auto turn = PendingRaceOutcome::Hold(UpdateThePoints());
    EXPECT_TRUE(Boxes().empty());

    turn();
    EXPECT_EQ(Boxes(), std::vector<std::string>{cUpdateThePoints});
    EXPECT_EQ(yeses, 1);
    EXPECT_FALSE(PendingRaceOutcome::TellFirst()) << "the next command acts";
    EXPECT_EQ(Boxes().size(), 1u);
}

// The command's place taken by the box, whose Yes acts then; the turn behind the display then tells
// nothing and the trace says why.
TEST_F(PendingRaceOutcomeTest, ACommandTellsItInItsPlaceAndItsTurnThenTellsNothing) {
    const auto turn = PendingRaceOutcome::Hold(UpdateThePoints());
    EXPECT_TRUE(PendingRaceOutcome::TellFirst());
    EXPECT_EQ(Boxes(), std::vector<std::string>{cUpdateThePoints});
    EXPECT_EQ(yeses, 1);
    EXPECT_FALSE(PendingRaceOutcome::TellFirst()) << "the command given again acts";

    const size_t traced = TraceHome::Text().size();
    turn();
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(yeses, 1);
    EXPECT_NE(TraceHome::Text().find("told at the operator's command before its turn behind the display", traced),
              std::string::npos);
}

// A command told the first race's end and a race started and ended since, while the display was late:
// the first end's turn does not tell the second end's box before that race's end is drawn.
TEST_F(PendingRaceOutcomeTest, TheTurnOfAnOutcomeToldAtACommandNeverTellsALaterOne) {
    const auto first = PendingRaceOutcome::Hold(UpdateThePoints());
    ASSERT_TRUE(PendingRaceOutcome::TellFirst());
    const auto second = PendingRaceOutcome::Hold(std::make_exception_ptr(MeetingOverException()));

    first();
    EXPECT_EQ(Boxes(), std::vector<std::string>{cUpdateThePoints});
    second();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{cUpdateThePoints, cMeetingOver}));
}

TEST_F(PendingRaceOutcomeTest, NothingHeldLetsEveryCommandAct) {
    EXPECT_FALSE(PendingRaceOutcome::TellFirst());
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
