#pragma once

#include <cstdint>
#include <vector>

#include "model/meeting/Race.h"

struct GraphPoint {
    int32_t x;  // the lap number
    int32_t y;  // a place, or a lap time in hundredths of a second
};

// One car's line of a lap chart.
class GraphLine {
public:
    static constexpr int cNameSize = 32;

    GraphLine(int16_t id, uint32_t colour, const char* name);

    int16_t GetId() const { return id; }
    uint32_t GetColour() const { return colour; }
    const char* GetName() const { return name; }
    void AddPoint(GraphPoint point) { points.push_back(point); }
    int GetPointCount() const { return static_cast<int>(points.size()); }
    // InvalidValueException ("Graph point", index) at or past the count.
    const GraphPoint& GetPoint(int index) const;

private:
    int16_t id;
    uint32_t colour;  // an RGB reference: red in the low byte
    char name[cNameSize] = {};
    std::vector<GraphPoint> points;
};

enum GraphKind : uint8_t {
    GraphKind_None = 0,
    GraphKind_Position = 1,
    GraphKind_Fastest = 2,
    GraphKind_LapTimes = 255,
};

// A lap chart as plain data: one line per car, filled by the race, drawn only on paper.
class Graph : public LapChartSink {
public:
    static constexpr int cTitleSize = 31;

    explicit Graph(uint8_t kind);

    uint8_t GetKind() const override { return kind; }
    uint8_t GetAxisSetting() const override { return yIsValue; }
    // Adds the point to the line of that id, made with the name and the next palette colour
    // when there is none yet, and widens the ranges.
    void AddPoint(int16_t lineId, const char* lineName, int32_t x, int32_t y) override;

    uint8_t GetYLabelStyle() const { return yLabelStyle; }
    uint32_t GetXMin() const { return xMin; }
    uint32_t GetXMax() const { return xMax; }
    uint32_t GetYMin() const { return yMin; }
    uint32_t GetYMax() const { return yMax; }
    const char* GetXTitle() const { return xTitle; }
    const char* GetYTitle() const { return yTitle; }
    int GetLineCount() const { return static_cast<int>(lines.size()); }
    // InvalidValueException ("Graph line number", index) at or past the count.
    const GraphLine& GetLine(int index) const;
    // At least two different laps and two different values.
    bool HasData() const;

private:
    static constexpr uint32_t cUnset = 0xFFFFFFFF;

    uint8_t kind;
    uint8_t yIsValue = 0;
    uint8_t yLabelStyle = 0;
    uint8_t nextColour = 0;
    std::vector<GraphLine> lines;
    char xTitle[cTitleSize] = {};
    char yTitle[cTitleSize] = {};
    uint32_t xMin = cUnset, xMax = 0, yMin = cUnset, yMax = 0;
};
