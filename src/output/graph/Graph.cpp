/*
 * Gathers a lap chart's points into lines and keeps the axis ranges up to date. The constructor
 * picks titles and label settings by kind, AddPoint finds or makes the line a point belongs to,
 * and the getters give the result back. Points stay in the order in which they were added.
 */
#include "output/graph/Graph.h"

#include <algorithm>

#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/TextFunctions.h"

namespace {

// Red takes the low byte: Rgb(255, 128, 0) is 0x0080FF.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | g << 8 | b << 16;
}

constexpr uint32_t cPalette[] = {
    Rgb(255, 0, 0), Rgb(0, 255, 0),   Rgb(0, 0, 255), Rgb(255, 128, 0), Rgb(100, 100, 100),
    Rgb(255, 0, 255), Rgb(128, 0, 0), Rgb(0, 128, 0), Rgb(0, 0, 128),   Rgb(128, 0, 255),
};
constexpr uint8_t cPaletteSize = sizeof cPalette / sizeof cPalette[0];

struct KindLayout {
    uint8_t kind;
    const char* yTitle;
    uint8_t yIsValue;
    uint8_t yLabelStyle;
};

constexpr KindLayout cKinds[] = {
    {GraphKind_Position, "Position", 0, 1},
    {GraphKind_Fastest, "Who was fastest", 0, 1},
    {GraphKind_LapTimes, "Lap Time", 1, 2},
};

}  // namespace

GraphLine::GraphLine(int16_t id, uint32_t colour, const char* lineName) : id(id), colour(colour) {
    SafeStrCopy(name, lineName, cNameSize);
}

const GraphPoint& GraphLine::GetPoint(int index) const {
    if (index < 0 || index >= GetPointCount())
        throw InvalidValueException("Graph point", index);
    return points[index];
}

Graph::Graph(uint8_t kind) : kind(kind) {
    // A kind without a row in cKinds, such as GraphKind_None, keeps empty titles and zero
    // settings.
    for (const KindLayout& layout : cKinds)
        if (layout.kind == kind) {
            SafeStrCopy(xTitle, "Lap", cTitleSize);
            SafeStrCopy(yTitle, layout.yTitle, cTitleSize);
            yIsValue = layout.yIsValue;
            yLabelStyle = layout.yLabelStyle;
        }
}

void Graph::AddPoint(int16_t lineId, const char* lineName, int32_t x, int32_t y) {
    auto line = std::find_if(lines.begin(), lines.end(), [lineId](const GraphLine& l) { return l.GetId() == lineId; });
    if (line == lines.end()) {
        // Adding a line may move the others in memory, so a reference from GetLine must not be
        // kept across AddPoint.
        lines.emplace_back(lineId, cPalette[nextColour], lineName);
        // The eleventh line starts again with the first colour.
        nextColour = static_cast<uint8_t>((nextColour + 1) % cPaletteSize);
        line = lines.end() - 1;
    }
    line->AddPoint({x, y});
    // The ranges compare as unsigned numbers, as the chart's frame holds them.
    xMax = std::max(xMax, static_cast<uint32_t>(x));
    xMin = std::min(xMin, static_cast<uint32_t>(x));
    // A y of -1 would become 4294967295 here and stay the maximum.
    yMax = std::max(yMax, static_cast<uint32_t>(y));
    yMin = std::min(yMin, static_cast<uint32_t>(y));
}

const GraphLine& Graph::GetLine(int index) const {
    if (index < 0 || index >= GetLineCount())
        throw InvalidValueException("Graph line number", index);
    return lines[index];
}

bool Graph::HasData() const {
    // Without points the minimum is cUnset and the maximum 0; these differ, so only the cUnset
    // tests find the graph empty.
    return xMin != xMax && yMin != yMax && xMin != cUnset && yMin != cUnset;
}
