#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "display/DisplayCanvas.h"
#include "display/DisplayGrid.h"
#include "display/DisplayGridScroller.h"

class Mutex;

// The spectator display device: a title band along the top of a display and one table under it.
// Frames and row updates hold the device lock from their Begin to their End.
class DisplayOutput {
public:
    static constexpr uint32_t cNoColour = 0xFFFFFFFF;

    explicit DisplayOutput(DisplayGridScroller& scroller = gDisplayGridScroller);
    // Leaves the scroller before the lock is taken and the grid and canvas go, so no page turn can
    // reach a freed grid.
    ~DisplayOutput();
    DisplayOutput(const DisplayOutput&) = delete;
    DisplayOutput& operator=(const DisplayOutput&) = delete;

    // Opens the named display in place of the one open; VantrelException 52 when it cannot.
    void Open(const char* deviceName);
    // 0 no title, 1 a small band, 2 a large one; other styles change nothing.
    void SelectTitleStyle(int style);

    // False without a display. Otherwise takes the device lock until EndFrame, clears the screen and
    // goes back to the table's first page.
    bool BeginFrame();
    void EndFrame();
    // True once a frame has begun on the display since it was opened or showed the advert screen:
    // rows and titles drawn before that would stand on a screen without their table.
    bool ShowsFrame() const { return showsFrame; }
    // The band is drawn whole with every title of the frame, so that a shorter text leaves nothing
    // of a longer one.
    void SetTitle(const char* text, uint8_t alignment);
    // Within a frame: the columns' headings and widths from their print fields, rows body rows.
    void SetUpTable(const uint8_t* columns, int count, int rows);
    // False without a display. Otherwise takes the device lock until EndRows; rows body rows follow.
    bool BeginRows(int rows);
    void EndRows();
    void SetRowColour(uint32_t colour);
    void AddCell(const char* text);
    void EndRow();
    void ShowGrid();
    // The advert screen.
    void ShowTestScreen();

    // While another table is drawn over this display, its pages stay still; until the next Resume.
    void PausePaging();
    void ResumePaging();

    DisplayGrid& Grid() { return *grid; }
    int32_t GetScreenWidth() const { return screenWidth; }
    int32_t GetScreenHeight() const { return screenHeight; }
    int32_t GetTitleHeight() const { return titleHeight; }

private:
    void ReadScreenSize();

    std::unique_ptr<DisplayCanvas> canvas;
    Mutex* deviceLock;
    std::unique_ptr<DisplayGrid> grid;
    int32_t screenHeight = 480;
    int32_t screenWidth = 640;
    int32_t cursorRow = 0;
    int32_t cursorColumn = 0;
    FontSpec titleFont;
    int32_t titleHeight = 0;
    // The frame's titles by alignment.
    std::array<std::string, 3> titles;
    bool showsFrame = false;
};
