/*
 * Pins down the wording that users see: the message table, the texts that exception classes
 * format, the boxes they open and the log of exceptions. The fixture chooses the region whose
 * words the expected texts use, and its message presenter records each box and answers without a
 * user. A test typically sets an answer, shows an exception and then reads the recorded boxes.
 * Making an exception is enough to log it, so the log tests throw nothing.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/errors/Exceptions.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/errors/StatusMessageSink.h"
#include "runtime/helpers/RegionHooks.h"
#include "support/FileText.h"
#include "support/TempHome.h"
#include "support/TestClock.h"
#include "support/WrittenText.h"

namespace {

// The region in force for the texts: USA & Canada, whose words differ from the first region's.
int UsaCanada() { return 1; }

class ExceptionTest : public ::testing::Test {
protected:
    // The presenter is shared by the whole program, so boxes and answers left by an earlier test
    // are replaced here. Answering No by default means that a question's callback runs only in a
    // test that asks for Yes.
    void SetUp() override
    {
        SetRegionProvider(UsaCanada);
        DefaultMessagePresenter().Clear();
        DefaultMessagePresenter().SetAnswer(cMessageNo);
    }
    // The provider is global as well; without this, later tests outside the fixture would still
    // get this region's words.
    void TearDown() override { SetRegionProvider(nullptr); }

    // Takes the base class by reference, so the text comes from the subclass's own GetText.
    static std::string TextOf(const VantrelException& exception) { return exception.GetText(); }

    TempHome home;
};

TEST_F(ExceptionTest, MessageTableGivesTextsAndEmptyForGapsAndOutOfRange)
{
    struct Case {
        int code;
        const char* text;
    };
    // 27, 55, 57 and 66 have no text, and -1 and 127 lie at the edges of what the signed code can
    // hold; all of them must give an empty text rather than a neighbour's.
    for (auto c : std::vector<Case>{{0, "The requested action cannot be performed."},
                                    {30, "Please stop the race, countdown or practice first."},
                                    {33, "No meeting is loaded"},
                                    {54, "The file loaded, but some entries had errors so were ignored."},
                                    {65, "The AMBrc3 can only be used over TCP/IP.\n\nIf you are using the Serial "
                                         "port, please select AMBrc as the timer type to run the rc3 in "
                                         "compatibility mode."},
                                    {27, ""},
                                    {55, ""},
                                    {57, ""},
                                    {66, ""},
                                    {-1, ""},
                                    {127, ""}}) {
        VantrelException exception(static_cast<int8_t>(c.code));
        EXPECT_EQ(TextOf(exception), c.text) << c.code;
        // The type is read back unsigned, so the code -1 comes out as 255.
        EXPECT_EQ(exception.GetType(), static_cast<uint8_t>(c.code));
    }
}

TEST_F(ExceptionTest, SubclassesCarryTheirCodeAndFormatTheirText)
{
    // Each of these is longer than the field that shows it: names are cut to 20 characters, file
    // names to 100 and refused values to 50.
    std::string longName(30, 'n');
    std::string longFile = "/" + std::string(150, 'f');
    std::string longValue(80, 'v');
    struct Case {
        // A pointer to the base class keeps each subclass whole in one list, where storing by
        // value would slice it. It is shared because the elements of an initializer list are
        // copied into the vector.
        std::shared_ptr<VantrelException> exception;
        int code;
        std::string text;
    };
    // Stored positions count from 0 but are shown from 1: race 1 reads "Race 2", and entries 0, 4
    // and 9 read "1, 5, 10". At most ten lines are listed, though the total still says 12. A
    // refused value is cut while the words naming it stay whole, and a count of 1 takes the
    // singular "round" or "leg".
    std::vector<Case> cases{
        {std::make_shared<UnknownMemberException>(12, cNumberNotGiven), 6, "'12' is not an existing archive number."},
        {std::make_shared<UnknownMemberException>(cNumberNotGiven, 1234), 6, "'1234' is not an existing ROAR number."},
        {std::make_shared<UnknownMemberException>(longName.c_str()), 6,
         "'" + std::string(20, 'n') + "' is not in the archive."},
        {std::make_shared<UnknownCrystalException>("27.145 MHz channel five"), 7,
         "'27.145 MHz channel f' is not a valid crystal."},
        {std::make_shared<CrystalInUseException>("Orn"), 8, "Orn is already in use."},
        {std::make_shared<CrystalInUseException>("Orn", "Bob Jones", 1), 8,
         "Orn is already in use.\nBob Jones has it in Race 2."},
        {std::make_shared<TooManyRoundsException>(15), 10, "Cannot have more than 15 rounds in total."},
        {std::make_shared<InvalidRaceException>(20), 12, "There are only 20 races."},
        {std::make_shared<InvalidRoundException>(5), 13, "There are only 5 rounds."},
        {std::make_shared<InvalidPortException>(3), 18, "Serial port 3 not found, or already in use."},
        {std::make_shared<FileLoadException>(longFile.c_str(), FileKind_Meeting), 21,
         "Could not load '" + longFile.substr(0, 100) + "'.\nFile is damaged or missing."},
        {std::make_shared<FileSaveException>("/data/club.kar", FileKind_Archive), 22,
         "Could not save to '/data/club.kar'.\nFile may be read-only or on a write-protected disk."},
        {std::make_shared<InvalidValueException>("number of rounds", 20), 28, "20 is not a valid number of rounds."},
        {std::make_shared<InvalidValueException>("number of rounds", -7), 28, "-7 is not a valid number of rounds."},
        {std::make_shared<InvalidValueException>(longValue.c_str(), longValue.c_str()), 28,
         std::string(50, 'v') + " is not a valid " + longValue + "."},
        {std::make_shared<NoMeetingException>(), 33, "Please load a Event first."},
        {std::make_shared<MeetingOverException>(), 43,
         "The Event is now over.\nSave all files before you close Vantrel."},
        {std::make_shared<InvalidTimeException>(90), 44, "1m30s is not a valid time."},
        {std::make_shared<InvalidTimeException>(3600), 44, "1h is not a valid time."},
        {std::make_shared<ResourceClashException>("heat board"), 48, "This port is already in use by the heat board."},
        {std::make_shared<LoadCompletedWithErrorsException>(std::vector<uint16_t>{0, 4, 9}), 54,
         "The file loaded, but 3 entries had errors so were ignored.\nThe lines with errors are:\n1, 5, 10"},
        {std::make_shared<LoadCompletedWithErrorsException>(std::vector<uint16_t>{}), 54,
         "The file loaded, but 0 entries had errors so were ignored.\nThe lines with errors are:\n"},
        {std::make_shared<LoadCompletedWithErrorsException>(
             std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
         54,
         "The file loaded, but 12 entries had errors so were ignored.\nThe first 10 lines with errors are:\n"
         "1, 2, 3, 4, 5, 6, 7, 8, 9, 10"},
        {std::make_shared<NoFinalRoundsException>(), 60, "There are no Mains rounds."},
        {std::make_shared<DuplicateMemberException>("Add anyway?"), 61, "Add anyway?"},
        {std::make_shared<CrystalBlockedException>("Orn"), 62,
         "Orn is a blocked crystal. Go to the Settings Screen to change blocked crystals."},
        {std::make_shared<RoundBegunException>(1), 13,
         "A heat of qualifying round 1 has run, so there cannot be fewer than 1 qualifying round.\n"
         "To end qualifying now, sort the Mains."},
        {std::make_shared<RoundBegunException>(2), 13,
         "A heat of qualifying round 2 has run, so there cannot be fewer than 2 qualifying rounds.\n"
         "To end qualifying now, sort the Mains."},
        {std::make_shared<LegBegunException>(1), 13,
         "A Main of leg 1 has run, so there cannot be fewer than 1 leg of the Mains."},
        {std::make_shared<LegBegunException>(3), 13,
         "A Main of leg 3 has run, so there cannot be fewer than 3 legs of the Mains."},
        {std::make_shared<VantrelQuestion>(41, nullptr), 41, "Sort the finals now?"},
    };
    // The code is checked beside the text because several classes share one: 13 stands for an
    // invalid round as well as for a round or leg already begun.
    for (const Case& c : cases) {
        EXPECT_EQ(c.exception->GetType(), c.code) << c.text;
        EXPECT_EQ(TextOf(*c.exception), c.text);
    }
}

// The program's own words are never cut, however long; only a file's name is kept to its field.
TEST_F(ExceptionTest, TextsAreWholeHoweverLongTheirWords)
{
    const std::string owner(250, 'o');
    EXPECT_EQ(TextOf(ResourceClashException(owner.c_str())), "This port is already in use by the " + owner + ".");

    const std::string question(300, 'q');
    EXPECT_EQ(TextOf(DuplicateMemberException(question)), question);

    const std::string printer(150, 'p');
    EXPECT_EQ(TextOf(PrinterNotInstalledException(printer.c_str())),
              "The printer \"" + printer + "\" is not installed, so the listing could not be printed: choose another "
              "on the Settings screen's \"Printing\" tab.");
    // This exception takes another one and puts its own sentence on a new line after that one's
    // text, which must stay whole at 300 characters.
    EXPECT_EQ(TextOf(DecoderTypeClearedException(DuplicateMemberException(question))),
              question + "\nThe decoder type has been set to None.");

    // The stored name keeps 1023 of the 2000 characters. That is a separate limit from the 100
    // characters shown in the message.
    std::string path(2000, 'p');
    FileLoadException load(path.c_str(), FileKind_Settings);
    EXPECT_EQ(strlen(load.GetFileName()), 1023u);
    EXPECT_EQ(load.GetFileKind(), FileKind_Settings);
}

// A refusal of two lines.
class ShortRefusal : public VantrelException {
public:
    ShortRefusal() : VantrelException(MessageCode_PrintFailed) {}
    // Replaces the table's text for the code, and its line break is what the box must keep and the
    // status bar must not.
    std::string GetText() const override { return "Printing\nfailed"; }
};

TEST_F(ExceptionTest, ARefusedOutputIsShownInABoxAndOnOneLineInTheStatusBar)
{
    std::string shown;
    // The callback refers to a local string, so it is removed again right after the call, before
    // that string goes out of scope.
    StatusMessageSink::SetCallback([&](const char* text) { shown = text; });
    // The lambda only throws, so its return type has to be spelled out; it would otherwise be
    // deduced as void. The exception must be caught inside the call, or the test would end here.
    ShowingOutputErrors([]() -> bool { throw ShortRefusal(); });
    StatusMessageSink::SetCallback({});
    // The line break has become a space.
    EXPECT_EQ(shown, "Printing failed");
    auto boxes = DefaultMessagePresenter().GetBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Printing\nfailed");
}

TEST_F(ExceptionTest, UnknownMemberKeepsTheFailedSearchAndAsksToCreate)
{
    // A failed search keeps what was looked for, and the numbers that were not part of it read as
    // not given.
    UnknownMemberException byName("Smith");
    EXPECT_STREQ(byName.GetName(), "Smith");
    EXPECT_EQ(byName.GetArchiveNumber(), cNumberNotGiven);
    EXPECT_EQ(byName.GetBodyNumber(), cNumberNotGiven);
    UnknownMemberException byBody(cNumberNotGiven, 1234);
    EXPECT_EQ(byBody.GetBodyNumber(), 1234);

    // Yes replaces the fixture's No, so the returned value is seen to come from the presenter and
    // not from a fixed default.
    DefaultMessagePresenter().SetAnswer(cMessageYes);
    EXPECT_EQ(byName.AskCreateMember(), cMessageYes);
    EXPECT_EQ(UnknownMemberException(7, cNumberNotGiven).AskCreateMember(), cMessageYes);
    byBody.AskCreateMember();
    auto boxes = DefaultMessagePresenter().GetBoxes();
    // The boxes come in the order of the three calls. Each repeats the exception's own text and
    // adds the question on a new line.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "'Smith' is not in the archive.\nCreate a new member now?");
    EXPECT_EQ(boxes[1].text, "'7' is not an existing archive number.\nCreate a new member now?");
    EXPECT_EQ(boxes[2].text, "'1234' is not an existing ROAR number.\nCreate a new member now?");
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, "Question");
        EXPECT_EQ(box.buttons, MessageButtons_YesNo);
        EXPECT_EQ(box.icon, MessageIcon_Question);
    }
}

TEST_F(ExceptionTest, ShowUsesTheCaptionButtonsAndIconOfEachKind)
{
    struct Case {
        std::shared_ptr<VantrelException> exception;
        std::string text;
        std::string caption;
        MessageButtons buttons;
        MessageIcon icon;
    };
    // Plain errors get an OK button, the end of the meeting is mere information, and questions get
    // Yes and No. Questions 41 and 42 have their own wording in the box, which for 41 is not what
    // its GetText returns; 9 falls back to a general question.
    std::vector<Case> cases{
        {std::make_shared<VantrelException>(30), "Please stop the race, countdown or practice first.", "Error",
         MessageButtons_Ok, MessageIcon_Error},
        {std::make_shared<InvalidPortException>(2), "Serial port 2 not found, or already in use.", "Error",
         MessageButtons_Ok, MessageIcon_Error},
        {std::make_shared<MeetingOverException>(), "The Event is now over.\nSave all files before you close Vantrel.",
         "Information", MessageButtons_Ok, MessageIcon_Information},
        {std::make_shared<DuplicateMemberException>("Add J Smith anyway?"), "Add J Smith anyway?",
         "Similar member found", MessageButtons_YesNo, MessageIcon_Question},
        {std::make_shared<VantrelQuestion>(41, nullptr), "All Heats have now been run.\nDo you wish to sort the Mains?",
         "Question", MessageButtons_YesNo, MessageIcon_Question},
        {std::make_shared<VantrelQuestion>(42, nullptr),
         "All races have now been run.\nDo you wish to update the championship points?", "Question",
         MessageButtons_YesNo, MessageIcon_Question},
        {std::make_shared<VantrelQuestion>(9, nullptr), "Do you wish to proceed?", "Question", MessageButtons_YesNo,
         MessageIcon_Question},
    };
    for (const Case& c : cases) {
        // Boxes add up over the cases, so without clearing them the count of one would fail from
        // the second case on.
        DefaultMessagePresenter().Clear();
        int answer = c.exception->Show();
        auto boxes = DefaultMessagePresenter().GetBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.text;
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].buttons, c.buttons);
        EXPECT_EQ(boxes[0].icon, c.icon);
        // The presenter's answer is set to No, yet a box with only an OK button must return OK.
        EXPECT_EQ(answer, c.buttons == MessageButtons_Ok ? cMessageOk : cMessageNo);
    }
}

TEST_F(ExceptionTest, QuestionRunsItsCallbackOnlyOnYes)
{
    int runs = 0;
    // The callback counts its runs in a local variable, so the counter shows both that No skips it
    // and that Yes runs it once each time.
    VantrelQuestion question(42, [&] { runs++; });
    EXPECT_EQ(question.Show(), cMessageNo);
    EXPECT_EQ(runs, 0);
    DefaultMessagePresenter().SetAnswer(cMessageYes);
    EXPECT_EQ(question.Show(), cMessageYes);
    EXPECT_EQ(runs, 1);
    // A copy carries the callback with it and raises the same counter, so an exception copied on
    // its way to a handler still does its work.
    VantrelQuestion copy = question;
    copy.Show();
    EXPECT_EQ(runs, 2);
    // With no callback, Yes is still returned and nothing is called.
    EXPECT_EQ(VantrelQuestion(41, nullptr).Show(), cMessageYes);
}

// As in a program that links no settings: the first region's words hold.
TEST_F(ExceptionTest, TextsBeforeTheModelTellsTheRegionUseTheFirstRegionsWords)
{
    // Without a provider the wording changes from "Event" to "Meeting" and from "ROAR" to "BRCA".
    SetRegionProvider(nullptr);
    EXPECT_EQ(TextOf(NoMeetingException()), "Please load a Meeting first.");
    EXPECT_EQ(TextOf(MeetingOverException()), "The Meeting is now over.\nSave all files before you close Vantrel.");
    EXPECT_EQ(TextOf(UnknownMemberException(cNumberNotGiven, 12)), "'12' is not an existing BRCA number.");
}

TEST_F(ExceptionTest, LogKeepsTheLastFiftyOldestFirstWithTheTableText)
{
    TestClock clock;
    // Odd rounds log code 18 and even ones i % 50, so entry 50 starts again at code 0. Sixty
    // entries push out the first ten, and the listing begins with number 10 at time 1010.
    for (int i = 0; i < 60; i++) {
        clock.now = 1000 + i;
        if (i % 2)
            InvalidPortException(1);
        else
            VantrelException(static_cast<int8_t>(i % 50));
    }
    std::string dump = WrittenText(DumpExceptionLog);
    std::string expected = "\n---- Exception Log ----\n\n   Time        No    Text\n";
    char line[200];
    for (int i = 10; i < 60; i++) {
        int code = i % 2 ? 18 : i % 50;
        // The log shows the table's text for the code, not the text with the port number that
        // InvalidPortException would format.
        snprintf(line, sizeof line, "   %8i    %2i    %s\n", 1000 + i, code, MessageText(code));
        expected += line;
    }
    EXPECT_EQ(dump, expected + "\n");
}

TEST_F(ExceptionTest, LogSkipsCodesOutsideTheTable)
{
    TestClock clock(5000);
    // Fills the log with 49 entries of code 100 and one of code 1, so only the last has a line to
    // show.
    for (int i = 0; i < 50; i++, clock.now++)
        VantrelException(i == 49 ? 1 : 100);
    std::string dump = WrittenText(DumpExceptionLog);
    // One match is the line of column titles and the other is the single entry that has a text.
    EXPECT_EQ(CountOf(dump, "\n   "), 2) << dump;
    EXPECT_NE(dump.find("    1    Archive is full."), std::string::npos);
    // A null file is accepted and leaves the output empty.
    EXPECT_EQ(WrittenText([](FILE*) { DumpExceptionLog(nullptr); }), "");
}

}

TEST(RecordingPresenterTest, QueuedAnswersGoInOrderToQuestionsOnly)
{
    RecordingMessagePresenter recorder;
    recorder.SetAnswer(cMessageYes);
    // Queued answers go before the set one, but only questions use them up: the error box in
    // between returns OK and leaves No waiting for the third call. By the fourth the queue is
    // empty and the answer is Yes.
    recorder.QueueAnswers({cMessageCancel, cMessageNo});
    EXPECT_EQ(recorder.Present("a", "Skip", MessageButtons_YesNoCancel, MessageIcon_Question, cMessageYes), cMessageCancel);
    EXPECT_EQ(recorder.Present("b", "Error", MessageButtons_Ok, MessageIcon_Error, cMessageOk), cMessageOk);
    EXPECT_EQ(recorder.Present("c", "Confirm", MessageButtons_YesNo, MessageIcon_Question, cMessageYes), cMessageNo);
    EXPECT_EQ(recorder.Present("d", "Confirm", MessageButtons_YesNo, MessageIcon_Question, cMessageYes), cMessageYes);
    // Boxes that took no queued answer are recorded too.
    EXPECT_EQ(recorder.GetBoxes().size(), 4u);
}
