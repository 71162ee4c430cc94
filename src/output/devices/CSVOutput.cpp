/*
 * Writes each cell to the export file as it arrives; rows and tables add only line ends, so the
 * order of calls makes the layout.
 */
#include "output/devices/CSVOutput.h"

bool CSVOutput::StartJob(const ReportHeadings&, const std::vector<const char*>*, const char* fileName, uint8_t,
                         bool) {
    file.Open(fileName ? fileName : "");
    return true;
}

bool CSVOutput::EndJob() {
    return file.Close();
}

bool CSVOutput::AddCell(uint8_t, const char* text, bool) {
    if (!file.IsOpen() || !text)
        return false;
    // The text a"b goes out as "a""b" with a comma behind.
    std::string cell = "\"";
    for (const char* c = text; *c; c++) {
        if (*c == '"')
            cell += '"';
        cell += *c;
    }
    cell += "\",";
    return file.Write(cell);
}

void CSVOutput::EndLine() {
    if (file.IsOpen())
        file.Write("\n");
}
