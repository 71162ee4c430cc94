#include <QDateEdit>
#include <QLocale>

#include "support/ScreenFixture.h"
#include "platform/qt/DateField.h"
#include "platform/qt/FileChooser.h"

namespace {

using PlatformQt = ScreenTest;

TEST_F(PlatformQt, FiltersTakeQtsFormWithEachPatternNamedOnce)
{
    struct Case {
        const char* filter;
        const char* qt;
    };
    for (const Case& c : std::vector<Case>{
             {"Vantrel Meeting (*.kmt)|*.kmt|Vantrel Meeting Template (*.ktp)|*.ktp",
              "Vantrel Meeting (*.kmt);;Vantrel Meeting Template (*.ktp)"},
             {"Archive|*.kar", "Archive (*.kar)"},
             {"", ""}}) {
        EXPECT_EQ(QtFileFilter(c.filter), c.qt) << c.filter;
    }
}

TEST_F(PlatformQt, AScriptAnswersInPlaceOfTheDialog)
{
    FileChooserRequest asked;
    SetFileChooserScript([&](const FileChooserRequest& request) {
        asked = request;
        return std::string("/data/cup.kmt");
    });
    FileChooserRequest request;
    request.kind = FileChooserKind_Save;
    request.title = "Save Meeting";
    request.defaultSuffix = "kmt";
    EXPECT_EQ(ChooseFile(request, nullptr), "/data/cup.kmt");
    EXPECT_EQ(asked.title, "Save Meeting");
    EXPECT_EQ(asked.kind, FileChooserKind_Save);
    SetFileChooserScript(nullptr);
}

TEST_F(PlatformQt, DatesReadInTheStoredFormThenWithDashesThenTheLocalesShortForm)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* text;
        QDate date;
    };
    for (const Case& c : std::vector<Case>{{"05/03/2026", QDate(2026, 3, 5)},
                                           {"05-03-2026", QDate(2026, 3, 5)},
                                           {"3/25/26", QDate(2026, 3, 25)},
                                           {"31/31/2026", QDate()},
                                           {"", QDate()}}) {
        EXPECT_EQ(ReadMeetingDate(c.text), c.date) << c.text;
    }
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(MeetingDateText(QDate(2026, 12, 18)), "18/12/2026");
    QDateEdit* field = MakeDateField(nullptr);
    EXPECT_TRUE(field->calendarPopup());
    delete field;
}

}
