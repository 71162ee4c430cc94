/*
 * Writes a report as HTML text, piece by piece, through one ExportFile. StartJob opens the page
 * and leaves the body and a font element open, the table, row and cell calls add to it in report
 * order, and EndJob closes those elements and commits the file. A failed write makes the later
 * ones fail too, so the void methods can ignore results and EndJob still reports the outcome.
 */
#include "output/devices/HTMLOutput.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "model/settings/Settings.h"
#include "runtime/system/Clock.h"

namespace {

struct StyleTags {
    const char* prefix;
    const char* suffix;
};

// WriteStyled indexes this by style number, so the rows must keep the order of the TextStyle
// values.
constexpr StyleTags cStyles[] = {
    {"<h3><i>", "</i></h3>\n"}, {"<h2>", "</h2>\n"}, {"<h4>", "</h4>\n"},
    {"<h5>", "</h5>\n"},        {"<n><b>", "</n></b>\n"}, {"<n>", "</n>\n"},
    {"<p><font size=\"2\">", "</font></p>"},
};

constexpr const char* cTableOpening = "<table cellspacing=\"0\" cellpadding=\"4\" border=\"1\" bgcolor=\"#FFFFFF\">\n";
constexpr int cPixelsPerCharacter = 8;

// Lines 0 and 1 are headings, 2 and 3 subtitles.
constexpr uint8_t cHeadingStyles[4] = {TextStyle_Heading, TextStyle_Heading, TextStyle_Title, TextStyle_Title};

}  // namespace

std::string HTMLOutput::PagePath(const char* fileName) {
    std::string path = fileName ? fileName : "";
    std::replace(path.begin(), path.end(), '\\', '/');
    // Tested after the backslashes are turned: "club\lap.htm" is now "club/lap.htm" and keeps its
    // folder, while "lap.htm" goes into the web directory.
    if (path.find('/') != std::string::npos)
        return path;
    std::string directory = gSettings.GetWebOutputDirectory();
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    return directory + path;
}

std::string HTMLOutput::Escape(const char* text) {
    std::string escaped;
    // Null text counts as empty. Each source character is looked at once, so the "&" of an entity
    // just added is not escaped again.
    for (const char* c = text ? text : ""; *c; c++) {
        switch (*c) {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '&': escaped += "&amp;"; break;
        default: escaped += *c;
        }
    }
    return escaped;
}

bool HTMLOutput::StartJob(const ReportHeadings& headings, const std::vector<const char*>*, const char* fileName,
                          uint8_t, bool withFooter) {
    tableCount = 0;
    footer = withFooter;
    std::string path = PagePath(fileName);
    // A folder that cannot be made is not reported here, because file.Open then raises the
    // exception for the page.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    file.Open(path);
    bool written = Write("<html>\n<head>\n<title>" + Escape(headings[0].c_str()) + "</title>\n</head>\n<body>\n" +
                         "<font face=\"Arial\" size=\"2\" color = \"#DD0000\">\n");
    for (size_t i = 0; i < headings.size() && written; i++)
        if (!headings[i].empty())
            written = WriteStyled(headings[i].c_str(), cHeadingStyles[i]);
    // Ends the red font of the headings and begins the blue one that stays open until EndJob.
    written = Write("</font>\n<font face=\"Arial\" size=\"2\" color = \"#0000CC\">\n") && written;
    anchorBase = GetTimeMs();
    return written;
}

bool HTMLOutput::EndJob() {
    if (!file.IsOpen())
        return false;
    if (footer)
        Write(std::string("<n><p>Produced by Vantrel 2010. <a href=\"http://") + cProductWebAddress +
              "\" target=\"_blank\">" + cProductWebAddress + "</a></p></n>\n");
    Write("</font>\n</body>\n</html>\n");
    return file.Close();
}

void HTMLOutput::StartTable(uint16_t, const char* caption) {
    if (caption && *caption) {
        // With an anchorBase of 5000 the third table gets the anchor 5002. A table without a
        // caption has no anchor but still uses up a number, since EndTable counts it.
        Write("<a name=\"" + std::to_string(static_cast<int32_t>(tableCount + anchorBase)) + "\"></a>");
        WriteStyled(caption, TextStyle_Caption);
    }
    Write(cTableOpening);
}

void HTMLOutput::EndTable() {
    Write("</table>\n");
    tableCount++;
}

void HTMLOutput::StartLapTable() {
    WriteStyled("Lap Times", TextStyle_Caption);
    Write(cTableOpening);
}

void HTMLOutput::EndLapTable() {
    // Lap tables carry no anchor, so tableCount stays as it is.
    Write("</table>\n");
}

void HTMLOutput::StartHeaderRow() {
    Write("<tr bgcolor=\"#0000CC\">");
}

void HTMLOutput::EndHeaderRow(bool) {
    Write("</tr>\n");
}

void HTMLOutput::StartRow() {
    Write("<tr>\n");
}

void HTMLOutput::EndRow(bool) {
    Write("</tr>\n");
}

bool HTMLOutput::AddCell(uint8_t id, const char* text, bool bold) {
    // The name column, 20 characters wide, becomes 160 pixels.
    std::string width = std::to_string(GetPrintField(id).width * cPixelsPerCharacter);
    std::string cell = "<td width=\"" + width + "\">" +
                       (bold ? "<b><font face=\"Arial\" size=\"2\" color=\"#FFFFFF\">" : "<font face=\"Arial\" size=\"2\">");
    // An empty cell gets a non-breaking space, so that it is not left without content.
    cell += text && *text ? Escape(text) : "&nbsp;";
    return Write(cell + "</font></td>\n");
}

bool HTMLOutput::AddText(const char* text, uint8_t style, bool, uint8_t, uint8_t, bool) {
    return WriteStyled(text, style);
}

bool HTMLOutput::WriteStyled(const char* text, uint8_t style) {
    const StyleTags& tags = cStyles[std::min<uint8_t>(style, TextStyle_Small)];
    return Write(tags.prefix + Escape(text) + tags.suffix);
}
