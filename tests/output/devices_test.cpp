/*
 * Runs the CSV and HTML devices through whole jobs and compares the bytes they leave on disk,
 * including when the file cannot be created or hits a size limit. A job goes StartJob, then
 * tables, rows and cells, then EndJob, which returns false when no job was started. The fixture
 * fixes the clock, from which the HTML anchors are numbered, and gives bare page names a temporary
 * web directory. The graph test stands apart and works on points in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/settings/Settings.h"
#include "output/devices/CSVOutput.h"
#include "output/devices/HTMLOutput.h"
#include "output/graph/Graph.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/system/Clock.h"
#include "support/FileSizeLimit.h"
#include "support/SmallMeeting.h"
#include "support/TempHome.h"

namespace {

ReportHeadings Headings(const std::string& title) {
    return {title, "Report", "", ""};
}

class FileDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTimeMsSource([] { return 1000; });
        gSettings.SetWebOutputDirectory(home.File("web").c_str());
    }
    void TearDown() override { SetTimeMsSource({}); }
    TempHome home;
};

TEST_F(FileDevicesTest, CsvCellsRowsAndTables) {
    CSVOutput csv;
    EXPECT_FALSE(csv.EndJob());
    std::string path = home.File("t.csv");
    ASSERT_TRUE(csv.StartJob(Headings("ignored"), nullptr, path.c_str(), 1, true));
    csv.StartTable(1, "ignored");
    for (const char* text : {"1", "12", "Smith"})
        csv.AddCell(3, text, false);
    csv.EndRow(false);
    for (const char* text : {"a<b", "", "Jo \"JJ\""})
        csv.AddCell(3, text, true);
    csv.EndRow(false);
    csv.EndTable();
    EXPECT_FALSE(csv.AddCell(3, nullptr, false));
    ASSERT_TRUE(csv.EndJob());
    // Each cell is quoted and followed by a comma, even the last of a row, and the end of the
    // table adds an empty line. Quotes inside a text are doubled, so Jo "JJ" comes out as "Jo
    // ""JJ""", while < stays as it is. The title, the caption, the footer flag and the null cell
    // leave no trace.
    EXPECT_EQ(ReadFileBytes(path), "\"1\",\"12\",\"Smith\",\n\"a<b\",\"\",\"Jo \"\"JJ\"\"\",\n\n");
}

TEST_F(FileDevicesTest, HtmlEscapesEveryTextWhateverItsLength) {
    HTMLOutput html;
    EXPECT_FALSE(html.EndJob());
    // Each < becomes four characters, so these 80 grow to 320 in the page; a text cut to its
    // unescaped length would show up.
    std::string longName(80, '<');
    ASSERT_TRUE(html.StartJob(Headings("A & B <Cup>"), nullptr, "page.htm", 1, false));
    html.StartTable(1, "T<1>");
    html.StartRow();
    html.AddCell(3, longName.c_str(), false);
    html.AddCell(3, "", false);
    html.EndRow(false);
    html.EndTable();
    html.StartTable(1, "");
    html.EndTable();
    html.StartTable(1, "Second");
    html.EndTable();
    ASSERT_TRUE(html.EndJob());
    std::string page = ReadFileBytes(home.File("web/page.htm"));
    std::string escaped;
    for (int i = 0; i < 80; i++)
        escaped += "&lt;";
    EXPECT_NE(page.find("<title>A &amp; B &lt;Cup&gt;</title>"), std::string::npos);
    EXPECT_NE(page.find("<td width=\"160\"><font face=\"Arial\" size=\"2\">" + escaped + "</font></td>\n"),
              std::string::npos);
    EXPECT_NE(page.find("<font face=\"Arial\" size=\"2\">&nbsp;</font>"), std::string::npos);
    // One anchor per captioned table, counted on from the clock at the start.
    EXPECT_NE(page.find("<a name=\"1000\"></a><h4>T&lt;1&gt;</h4>"), std::string::npos);
    // The number is two on from the first anchor, not one, with the uncaptioned table lying
    // between them.
    EXPECT_NE(page.find("<a name=\"1002\"></a><h4>Second</h4>"), std::string::npos);
    // StartJob was given false as its last argument; the next test passes true and expects this
    // text.
    EXPECT_EQ(page.find("Produced by"), std::string::npos);
}

TEST_F(FileDevicesTest, HtmlPagePaths) {
    struct Case { const char* name; std::string path; };
    // A bare name goes under the web directory, while one that starts with a slash or a drive
    // letter is kept as a full path, its backslashes turned to slashes.
    for (const Case& c : std::vector<Case>{{"a.htm", home.File("web/a.htm")},
                                           {"/srv/club/a.htm", "/srv/club/a.htm"},
                                           {"C:\\Race\\a.htm", "C:/Race/a.htm"}})
        EXPECT_EQ(HTMLOutput::PagePath(c.name), c.path) << c.name;
    HTMLOutput html;
    // Nothing here makes deep/er beforehand, so the device has to create the missing directories.
    std::string full = home.File("deep/er/b.htm");
    ASSERT_TRUE(html.StartJob(Headings("t"), nullptr, full.c_str(), 1, true));
    ASSERT_TRUE(html.EndJob());
    EXPECT_NE(ReadFileBytes(full).find("Produced by Vantrel 2010."), std::string::npos);
}

TEST_F(FileDevicesTest, UncreatableFileRaisesWithThePath) {
    std::filesystem::create_directories(home.File("locked"));
    std::filesystem::permissions(home.File("locked"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root may write into a directory without write permission, so the locked one would prove
    // nothing; a path under /proc cannot be created even by root.
    bool root = geteuid() == 0;
    for (bool asHtml : {false, true}) {
        std::string path = root ? "/proc/no/such.htm" : home.File("locked/x.htm");
        try {
            if (asHtml)
                HTMLOutput().StartJob(Headings("t"), nullptr, path.c_str(), 1, true);
            else
                CSVOutput().StartJob(Headings("t"), nullptr, path.c_str(), 1, true);
            ADD_FAILURE() << path;
        } catch (const FileSaveException& e) {
            EXPECT_EQ(e.GetFileKind(), 0x40);
            EXPECT_EQ(std::string(e.GetFileName()), path);
        }
    }
    std::filesystem::permissions(home.File("locked"), std::filesystem::perms::owner_all);
}

TEST_F(FileDevicesTest, WriteFailuresAreReportedAndKeepTheOldFile) {
    for (bool asHtml : {false, true}) {
        std::string path = home.File(asHtml ? "full.htm" : "full.csv");
        {
            std::FILE* old = std::fopen(path.c_str(), "w");
            std::fputs("old", old);
            std::fclose(old);
        }
        // The lambda's result comes back as an exit status, 1 when EndJob reports failure. The 200
        // cells of 100 characters make at least 20000 bytes, far past the limit of 4096.
        int status = StatusUnderFileSizeLimit(4096, [&] {
            std::unique_ptr<BasicOutput> device;
            if (asHtml)
                device = std::make_unique<HTMLOutput>();
            else
                device = std::make_unique<CSVOutput>();
            device->StartJob(Headings("t"), nullptr, path.c_str(), 1, true);
            std::string cell(100, 'x');
            for (int row = 0; row < 200; row++)
                device->AddCell(3, cell.c_str(), false);
            return device->EndJob() ? 0 : 1;
        });
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << path;
        // The old three bytes must survive, so a device may not truncate its target before the new
        // contents are complete.
        EXPECT_EQ(ReadFileBytes(path), "old") << path;
    }
}

TEST(GraphTest, KindsPaletteAndData) {
    Graph laps(GraphKind_LapTimes);
    EXPECT_STREQ(laps.GetYTitle(), "Lap Time");
    EXPECT_EQ(laps.GetAxisSetting(), 1);
    EXPECT_EQ(laps.GetYLabelStyle(), 2);
    Graph places(GraphKind_Position);
    EXPECT_FALSE(places.HasData());
    for (int16_t car = 0; car < 11; car++)
        places.AddPoint(car, ("Car " + std::to_string(car + 1)).c_str(), 1, car + 1);
    // One lap only: no chart.
    EXPECT_FALSE(places.HasData());
    // A second lap for one car is enough for a chart. The name counts only when the car's line is
    // first made, so it stays "Car 1".
    places.AddPoint(0, "ignored", 2, 2);
    EXPECT_TRUE(places.HasData());
    // The eleventh line takes the first one's colour again.
    EXPECT_EQ(places.GetLine(10).GetColour(), places.GetLine(0).GetColour());
    EXPECT_NE(places.GetLine(1).GetColour(), places.GetLine(0).GetColour());
    EXPECT_STREQ(places.GetLine(0).GetName(), "Car 1");
    EXPECT_EQ(places.GetLine(0).GetPointCount(), 2);
    EXPECT_THROW(places.GetLine(11), InvalidValueException);
    EXPECT_THROW(places.GetLine(0).GetPoint(2), InvalidValueException);
    Graph none(7);
    EXPECT_STREQ(none.GetXTitle(), "");
}

}  // namespace
