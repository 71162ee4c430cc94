/*
 * Turns output calls into lines of text and hands them to Log, drawing nothing, so that a test can
 * check what a report asks for. Calls picks lines back out by how they begin.
 */
#include "support/RecordingOutput.h"

#include "output/graph/Graph.h"

std::vector<std::string> RecordingOutput::Calls(const std::string& prefix) const {
    std::vector<std::string> matching;
    // Matches only at the start of a line: "Cell 2" finds "Cell 20 x" as well, but not "Text 1
    // Cell 2".
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0)
            matching.push_back(call);
    return matching;
}

// Two copies with a footer into a.htm under the heading Heat 1 give "StartJob copies 2 footer file
// a.htm [Heat 1]". A null fileName leaves the name out, and null titles add no count. startResult
// is the answer, so a test can have the job refused.
bool RecordingOutput::StartJob(const ReportHeadings& headings, const std::vector<const char*>* titles,
                               const char* fileName, uint8_t copies, bool footer) {
    std::string call = "StartJob copies " + std::to_string(copies) + (footer ? " footer" : "") + " file " +
                       (fileName ? fileName : "");
    for (const std::string& line : headings)
        call += " [" + line + "]";
    if (titles)
        call += " titles " + std::to_string(titles->size());
    Log(call);
    return startResult;
}

void RecordingOutput::StartTable(uint16_t rows, const char* caption) {
    Log("StartTable " + std::to_string(rows) + " " + caption);
}

bool RecordingOutput::StartGraph(const GraphFrame& frame) {
    Log("StartGraph x " + std::to_string(frame.xMin) + ".." + std::to_string(frame.xMax) + " y " +
        std::to_string(frame.yMin) + ".." + std::to_string(frame.yMax) + " lines " + std::to_string(frame.lineCount) +
        " style " + std::to_string(frame.yLabelStyle) + " " + frame.xTitle + "/" + frame.yTitle);
    return true;
}

void RecordingOutput::DrawGraphLine(const GraphLine& line) {
    Log(std::string("Line ") + line.GetName() + " points " + std::to_string(line.GetPointCount()));
}

void RecordingOutput::SelectLabel(int column, int row) {
    Log("SelectLabel " + std::to_string(column) + " " + std::to_string(row));
}

bool RecordingOutput::AddCell(uint8_t id, const char* text, bool bold) {
    // A bold cell is logged as a heading: id 2 with the text Name gives "Head 2 Name".
    Log(std::string(bold ? "Head " : "Cell ") + std::to_string(id) + " " + text);
    return true;
}

bool RecordingOutput::AddText(const char* text, uint8_t style, bool, uint8_t, uint8_t, bool) {
    Log("Text " + std::to_string(style) + " " + text);
    return true;
}
