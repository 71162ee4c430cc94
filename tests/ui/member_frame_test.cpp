/*
 * Tests the frame that shows and edits one archive member, placed in a bare window in meeting
 * mode. A search does not show its member by itself: the frame reports the number through a
 * callback, and the fixture answers by calling ShowMember, as a hosting screen would. Edits are
 * stored on Enter, on leaving the field or through CommitEdit, and the tests compare the field's
 * text with the archive, the meeting and the boxes shown. Many checks depend on real keyboard
 * focus, so the window must be active before a test starts.
 */
#include <fstream>
#include <iterator>
#include <string>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/CrystalDatabase.h"
#include "support/ScreenFixture.h"
#include "ui/kit/VantrelBaseScr.h"
#include "ui/members/TArchiveSubScr.h"
#include "ui/members/TMemberSelectDlg.h"

namespace {

class MemberFrame : public ScreenTest {
protected:
    MemberFrame()
    {
        MakeClub();
        window.resize(320, 420);
        // The window owns the frame as its Qt parent, so the fixture never deletes it.
        frame = new TArchiveSubScr(&window);
        frame->SetMeetingMode(true);
        // The first callback records each number found and shows that member, the second counts
        // stored changes, and the third starts a new member.
        frame->SetCallbacks(
            [this](uint16_t member) {
                selected.push_back(member);
                frame->ShowMember(member);
            },
            [this] { ++changes; }, [this] { frame->NewMember(); });
        window.show();
        window.activateWindow();
        // Qt gives a widget the keyboard focus only in an active window; without this wait the
        // hasFocus checks could fail at random.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        TVantrelBaseScr::ShowScreen(frame);
    }

    void Search(const char* text)
    {
        frame->EnterSearchMode();
        auto* search = Find<QLineEdit>(frame, "SearchEdit");
        search->setFocus();
        search->setText(text);
        QTest::keyClick(search, Qt::Key_Return);
    }

    // Types into the field and leaves it with Enter.
    void Enter(const char* field, const char* text)
    {
        auto* edit = Find<QLineEdit>(frame, field);
        edit->setFocus();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    QString Text(const char* field) { return Find<QLineEdit>(frame, field)->text(); }

    QWidget window;
    TMemberSelectDlg select{nullptr};
    TArchiveSubScr* frame = nullptr;
    std::vector<uint16_t> selected;
    int changes = 0;
};

TEST_F(MemberFrame, SearchFindsByNumberBodyNumberAndName)
{
    struct Case {
        const char* text;
        uint16_t member;
    };
    // A letter b or r in either case, followed by digits, searches by body number: b1234 and R1234
    // both lead to member 2. Bare digits are an archive number, and other text is part of a name.
    for (const Case& c : std::vector<Case>{{"3", 3}, {"b1234", 2}, {"R1234", 2}, {"jones", 2}, {"Brow", 4}}) {
        selected.clear();
        Search(c.text);
        EXPECT_EQ(selected, std::vector<uint16_t>({c.member})) << c.text;
        EXPECT_EQ(frame->GetArchiveNumber(), c.member) << c.text;
    }
    // The last case, "Brow", leaves member 4 in the frame.
    EXPECT_EQ(Text("NameEdit"), "Dave Brown");
    EXPECT_EQ(Find<QLabel>(frame, "ArchiveNoEdit")->text(), "4");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MemberFrame, SeveralMatchesAskWhichAndCancelKeepsTheFrame)
{
    // "B" alone is a name: Bob Jones, Dave Brown, Fred Black.
    for (const char* text : {"B", "smith", "b1235"}) {
        // Starts at 0 so that a search which opens no dialog fails the row check below.
        int rows = 0;
        WhenModal([&](QWidget* dialog) {
            rows = Find<QTableWidget>(dialog, "MemberList")->rowCount();
            Find<QPushButton>(dialog, "CancelBtn")->click();
        });
        selected.clear();
        Search(text);
        EXPECT_GT(rows, 1) << text;
        EXPECT_TRUE(selected.empty()) << text;
        // 0 means that the frame shows no member.
        EXPECT_EQ(frame->GetArchiveNumber(), 0) << text;
    }
}

TEST_F(MemberFrame, AMissOffersANewMemberPrefilledFromTheSearch)
{
    struct Case {
        const char* text;
        const char* question;
        uint16_t number;
        QString name;
        QString bodyNumber;
    };
    // Only a search by archive number decides the new member's number, here 12. The first and
    // third cases both get 7, so showing a new member does not yet use up its number.
    for (const Case& c : std::vector<Case>{
             {"zed zebra", "'zed zebra' is not in the archive.\nCreate a new member now?", 7, "zed zebra", ""},
             {"12", "'12' is not an existing archive number.\nCreate a new member now?", 12, "", ""},
             {"b999", "'999' is not an existing BRCA number.\nCreate a new member now?", 7, "", "999"}}) {
        presenter.Clear();
        // Queued before the search, since the question is asked and answered while Search runs.
        presenter.QueueAnswers({cMessageYes});
        Search(c.text);
        ASSERT_EQ(Boxes().size(), 1u) << c.text;
        EXPECT_EQ(Boxes()[0].text, c.question);
        EXPECT_EQ(Boxes()[0].caption, "Question");
        EXPECT_TRUE(frame->IsNewMember()) << c.text;
        EXPECT_EQ(frame->GetArchiveNumber(), c.number) << c.text;
        EXPECT_EQ(Text("NameEdit"), c.name) << c.text;
        EXPECT_EQ(Text("BRCAEdit"), c.bodyNumber) << c.text;
    }
}

TEST_F(MemberFrame, NumbersOutsideTheArchiveFindNobodyAndOfferNothing)
{
    // A free number within 1..4095, such as 12, gets the offer of a new member; these get an error
    // instead. The error repeats the text as typed, with its b, whereas the offer names the digits
    // alone.
    for (const char* text : {"65537", "4096", "-1", "b99999"}) {
        presenter.Clear();
        Search(text);
        ASSERT_EQ(Boxes().size(), 1u) << text;
        EXPECT_EQ(Boxes()[0].caption, "Error") << text;
        EXPECT_EQ(Boxes()[0].text, "'" + std::string(text) + "' is not in the archive.");
        EXPECT_EQ(frame->GetArchiveNumber(), 0) << text;
        EXPECT_FALSE(frame->IsNewMember());
    }
}

TEST_F(MemberFrame, CrystalsToggleAndNoneClearsTheMembersAndTheDriversCrystal)
{
    // Member 1 must be booked, or the meeting would hold no driver whose crystal could be checked.
    Book({1});
    frame->ShowMember(1);
    const auto listed = [this] {
        std::vector<QString> labels;
        auto* list = Find<QListWidget>(frame, "CrystalList");
        for (int i = 0; i < list->count(); ++i)
            labels.push_back(list->item(i)->text());
        return labels;
    };
    EXPECT_EQ(listed(), std::vector<QString>({"665", "675"}));
    Enter("CrystalEdit", "685");
    EXPECT_EQ(listed(), std::vector<QString>({"665", "675", "685"}));
    // Members hold crystals by index, not by label: 665 is 0, 675 is 1 and 685 is 2.
    EXPECT_TRUE(gArchive.GetMember(1).HasCrystal(2));
    Enter("CrystalEdit", "665");  // listed already: removed, and the driver gets another
    EXPECT_EQ(listed(), std::vector<QString>({"675", "685"}));
    // Index 0 is the 665 just removed, so the driver may no longer hold it.
    EXPECT_NE(gMeeting.GetDriver(1).GetCrystal(), 0);
    EXPECT_EQ(Find<QComboBox>(frame, "CurrentCrystalBox")->count(), 2);
    Enter("CrystalEdit", "purple");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({"'purple' is not a valid crystal."}));
    EXPECT_EQ(listed().size(), 2u);
    Enter("CrystalEdit", "None");
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(gArchive.GetMember(1).GetCrystals().empty());
    // 255 is the driver's value for no crystal.
    EXPECT_EQ(gMeeting.GetDriver(1).GetCrystal(), 255);
    EXPECT_GT(changes, 0);
}

TEST_F(MemberFrame, ACurrentCrystalInUseNamesWhoHasItAndIsUndone)
{
    Book({3, 1});
    CarPosition previous;
    // Carl goes first and takes 665, index 0. Alan has 665 and 675, so in the same race he is left
    // with 675, index 1. In the other order the clash below would not arise.
    gMeeting.MoveDriverToRace(0, 0, 3, previous, true);  // Carl: 665
    gMeeting.MoveDriverToRace(0, 1, 1, previous, true);  // Alan: to his 675
    ASSERT_EQ(gMeeting.GetDriver(1).GetCrystal(), 1);
    frame->ShowMember(1);
    auto* box = Find<QComboBox>(frame, "CurrentCrystalBox");
    box->setFocus();
    // The entries carry the crystal index as data, so findData(0) picks 665 wherever it stands in
    // the list.
    box->setCurrentIndex(box->findData(0));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{gCrystalDatabase.GetCrystalName(0) +
                                                   " is already in use.\nCarl Smithers has it in Race 1."});
    EXPECT_EQ(gMeeting.GetDriver(1).GetCrystal(), 1);
    EXPECT_EQ(box->currentData().toInt(), 1) << "the crystal in force, as soon as the box is answered";
    EXPECT_EQ(QApplication::focusWidget(), box);
    frame->CommitEdit();
    EXPECT_EQ(box->currentData().toInt(), 1) << "and once the box is left";
    // Still the one box from the selection: committing the restored crystal must not report the
    // clash again.
    EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_F(MemberFrame, RefusedNumbersComeBackWithOneBoxAndTheFocus)
{
    frame->ShowMember(2);
    struct Case {
        const char* field;
        const char* typed;
        QString shown;
    };
    // A driver of the heat being timed keeps his transponder.
    gArchive.GetMember(2).Lock();
    // 300 does not fit the single byte that holds an ability; cut to eight bits it would become
    // 44. 40000 is beyond a signed 16-bit body number and would turn into -25536. The transponder
    // is refused because of the lock.
    const std::vector<Case> cases = {
        {"AbilityEdit", "300", "50"}, {"BRCAEdit", "40000", "1234"}, {"TrEdit", "3000099", "0"}};
    for (const Case& c : cases) {
        presenter.Clear();
        Enter(c.field, c.typed);
        frame->CommitEdit();  // a command after the refusal stores nothing more and shows nothing more
        EXPECT_EQ(Boxes().size(), 1u) << c.field;
        EXPECT_EQ(Text(c.field), c.shown) << c.field;
        EXPECT_TRUE(Find<QLineEdit>(frame, c.field)->hasFocus()) << c.field;
    }
    gArchive.GetMember(2).Unlock();
    EXPECT_EQ(gArchive.GetMember(2).GetAbility(), 50);
    EXPECT_EQ(gArchive.GetMember(2).GetTransponder(), 0u);
    Enter("AbilityEdit", "75");
    Enter("NameEdit", "robert JONES");
    EXPECT_EQ(gArchive.GetMember(2).GetAbility(), 75);
    // The first letter of a word is raised, but capitals already typed stay.
    EXPECT_STREQ(gArchive.GetMember(2).GetName(), "Robert JONES");
}

// An older or damaged archive file may hold numbers that the fields refuse when typed: shown as
// they stand, they are left without a box, and stored as they were.
TEST_F(MemberFrame, ANumberFromTheFileThatItsFieldWouldRefuseIsLeftAsShownWithoutABox)
{
    gArchive.GetMember(2).SetTransponder(2222222);
    const std::string path = home.File("club.kar");
    gArchive.SaveAs(path.c_str());
    std::string bytes;
    {
        // The block closes the file before it is written again below.
        std::ifstream file(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    // Member 2's number, body number 1234, transponder 2222222, class 0, no formula, ability 50.
    const std::string stored("\x02\x00\xD2\x04\x8E\xE8\x21\x00\x00\xFF\x32", 11);
    // Same length as the stored bytes, so the rest of the file keeps its place. Low byte first, FF
    // FF is body number -1, E8 03 00 00 is transponder 1000 and 96 is ability 150. The explicit 11
    // is needed because the text contains zero bytes, which would otherwise end it early.
    const std::string older("\x02\x00\xFF\xFF\xE8\x03\x00\x00\x00\xFF\x96", 11);
    const size_t at = bytes.find(stored);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, stored.size(), older);
    // The unnamed stream is flushed and closed at the end of this statement, so Load reads the
    // complete file.
    std::ofstream(path, std::ios::binary) << bytes;
    gArchive.Load(path.c_str(), false);
    frame->ShowMember(2);
    struct Case {
        const char* field;
        QString shown;
    };
    for (const Case& c : std::vector<Case>{{"BRCAEdit", "-1"}, {"TrEdit", "1000"}, {"AbilityEdit", "150"}}) {
        presenter.Clear();
        ASSERT_EQ(Text(c.field), c.shown) << c.field;
        Find<QLineEdit>(frame, c.field)->setFocus();
        frame->CommitEdit();
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(Boxes().empty()) << c.field << ": " << BoxTexts().front();
        EXPECT_EQ(Text(c.field), c.shown) << c.field;
    }
    EXPECT_EQ(gArchive.GetMember(2).GetAssociationNumber(), -1);
    EXPECT_EQ(gArchive.GetMember(2).GetTransponder(), 1000u);
    EXPECT_EQ(gArchive.GetMember(2).GetAbility(), 150);
    EXPECT_EQ(changes, 0);
}

TEST_F(MemberFrame, TheFocusARefusalGivesBackChecksNoOtherField)
{
    frame->ShowMember(2);
    auto* ability = Find<QLineEdit>(frame, "AbilityEdit");
    auto* name = Find<QLineEdit>(frame, "NameEdit");
    for (const char* how : {"click", "Tab"}) {
        presenter.Clear();
        ability->setFocus();
        // Reset for each way of leaving, so the count covers this refusal alone.
        changes = 0;
        ability->setText("300");
        // Converted to std::string to compare the characters; two const char pointers would
        // compare addresses.
        if (how == std::string("click"))
            QTest::mouseClick(name, Qt::LeftButton);
        else
            QTest::keyClick(ability, Qt::Key_Tab);
        EXPECT_EQ(Boxes().size(), 1u) << how;
        EXPECT_EQ(ability->text(), "50") << how;
        EXPECT_TRUE(ability->hasFocus()) << how;
        EXPECT_EQ(changes, 0) << how << ": the field the focus passed through stored nothing";
    }
}

TEST_F(MemberFrame, AMeetingTransponderShowsInParenthesesAndIsBookedAsSuch)
{
    // The second argument comes back as GetPaid and the last one as the meeting transponder.
    gMeeting.AddDriver(Driver(3, true, 255, 255, 0, 5123456));
    frame->ShowMember(3);
    auto* transponder = Find<QLineEdit>(frame, "TrEdit");
    EXPECT_EQ(transponder->text(), "(5123456)");
    EXPECT_FALSE(transponder->isEnabled());
    EXPECT_EQ(frame->GetMeetingTransponder(), 5123456u);
    EXPECT_TRUE(frame->GetPaid());
    frame->ShowMember(1);
    // Member 1 is not booked, so the 5123456 of the member shown before must not linger.
    EXPECT_EQ(frame->GetMeetingTransponder(), 0u);
}

}
