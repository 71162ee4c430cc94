/*
 * Draws the spectator screen on a canvas opened by name: a title band with the grid below it, or
 * the advert over the whole screen. BeginFrame and BeginRows take the device lock and keep it when
 * they return true, so each needs its EndFrame or EndRows then, and must not have one after false.
 * Between BeginRows and EndRows, SetRowColour, AddCell and EndRow write at a row and column cursor
 * that starts below the headings. The title style sets where the grid begins, the screen height
 * where it ends.
 */
#include "display/DisplayOutput.h"

#include "output/fields/PrintField.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/locks/Mutex.h"

namespace {

struct TitleStyle {
    int32_t bandHeight;
    FontSpec font;
};

// Indexed by title style. The grid starts two pixels below the band, at 42 for style 1 and at 100
// for style 2.
const TitleStyle cTitleStyles[] = {
    {0, FontSpec(0, "Arial", 0, false, false)},
    {40, FontSpec(20, "Arial", 0, true, false)},
    {98, FontSpec(72, "Arial", 0, true, false)},
};

constexpr int32_t cGridLeft = 5;
constexpr uint32_t cRed = DisplayRgb(255, 0, 0);
constexpr uint32_t cBlue = DisplayRgb(0, 0, 255);

// One line of the advert screen, drawn from its top left over what lies beneath.
struct AdvertLine {
    int32_t x;
    int32_t y;
    FontSpec font;
    const char* text;
};

// Drawn in this order. The first three entries are the same word, each shifted left and down over
// the one before, so red ends on top with white and blue showing at its edges.
const AdvertLine cAdvert[] = {
    {33, 5, FontSpec(72, "Arial Black", cBlue, false, false), "VANTREL"},
    {28, 10, FontSpec(72, "Arial Black", cDisplayWhite, false, false), "VANTREL"},
    {25, 13, FontSpec(72, "Arial Black", cRed, false, false), "VANTREL"},
    {80, 145, FontSpec(28, "Arial", 0, true, false), "RACE TIMING SOFTWARE"},
    {110, 215, FontSpec(26, "Arial", cBlue, true, true), "WWW.VANTREL.EXAMPLE"},
    {25, 280, FontSpec(24, "Arial Black", 0, false, false), "2010 VERSION OUT NOW!"},
    {25, 325, FontSpec(24, "Arial", cRed, false, false), "PERSONAL BESTS"},
    {25, 370, FontSpec(24, "Arial", cRed, false, false), "LAP RECORDS"},
    {25, 415, FontSpec(24, "Arial", cRed, false, false), "+ MANY OTHER NEW FEATURES"},
};

}  // namespace

// The class declares deviceLock before grid, so the lock exists when it is handed to the grid; the
// two must keep that order.
DisplayOutput::DisplayOutput(DisplayGridScroller& scroller)
    : deviceLock(NewMutex("DisplayOutputDeviceMutex")),
      grid(std::make_unique<DisplayGrid>(deviceLock, scroller, DisplayRect{cGridLeft, 100, 635, 500}, 11, 4, 33, 90))
{
    FontSpec body(20, "Arial", cRed, false, false);
    FontSpec heading(20, "Arial", 0, true, false);
    for (int row = 0; row < DisplayGrid::cMaxRows; ++row)
        for (int column = 0; column < DisplayGrid::cMaxColumns; ++column) {
            bool isHeading = row < grid->GetHeaderRows() || column < grid->GetHeaderColumns();
            grid->SetCellFont(row, column, isHeading ? heading : body);
        }
    // With the initial screen height of 480 this puts the grid's top at 100 and its bottom at 480,
    // in place of the 500 given above.
    SelectTitleStyle(2);
}

DisplayOutput::~DisplayOutput()
{
    grid->Unregister();
    {
        MutexGuard guard(deviceLock);
        // The grid holds a bare pointer to the canvas, so it goes first.
        grid.reset();
        canvas.reset();
    }
    // The guard's block has ended, so the mutex is no longer held when it is deleted.
    DeleteMutex(deviceLock);
}

void DisplayOutput::Open(const char* deviceName)
{
    MutexGuard guard(deviceLock);
    // Detached before the old canvas is freed. If opening the new one throws, the grid has no
    // canvas to draw on, and BeginFrame and BeginRows return false.
    grid->SetCanvas(nullptr);
    canvas.reset();
    canvas = DisplayCanvas::Open(deviceName ? deviceName : "");
    showsFrame = false;
    ReadScreenSize();
    grid->SetCanvas(canvas.get());
}

void DisplayOutput::ReadScreenSize()
{
    screenHeight = canvas->Height();
    screenWidth = canvas->Width();
    // The table spans the screen: held to 640 pixels, a 20-point table showed only Pos, Car and Name.
    grid->SetWidth(screenWidth - 2 * cGridLeft);
    // And it reaches the foot of the screen, whenever the title style was chosen.
    grid->SetHeight(screenHeight - (titleHeight + 2));
}

void DisplayOutput::SelectTitleStyle(int style)
{
    if (style < 0 || style > 2)
        return;
    titleFont = cTitleStyles[style].font;
    titleHeight = cTitleStyles[style].bandHeight;
    // SetTop moves only the upper edge and SetHeight counts from it, so the height must follow. On
    // a 480-pixel screen style 1 gives top 42, height 438 and bottom 480.
    grid->SetTop(titleHeight + 2);
    grid->SetHeight(screenHeight - (titleHeight + 2));
}

bool DisplayOutput::BeginFrame()
{
    if (!canvas || !grid)
        return false;
    // Joining takes the scroller's lock, which the scroller holds while it waits for this device's
    // lock, so it comes before the device lock.
    grid->JoinScroller();
    // Locked by hand because the lock must outlast this method; on an error it is released below,
    // before false is returned.
    LockMutex(deviceLock);
    try {
        ReadScreenSize();
        canvas->Fill({0, 0, screenWidth, screenHeight}, cDisplayWhite);
        titles = {};
        showsFrame = true;
        grid->ResetPaging();
    } catch (const VantrelException&) {
        UnlockMutex(deviceLock);
        return false;
    }
    return true;
}

void DisplayOutput::EndFrame()
{
    UnlockMutex(deviceLock);
}

void DisplayOutput::SetTitle(const char* text, uint8_t alignment)
{
    MutexGuard guard(deviceLock);
    // The alignment is also the index into the three titles, hence the range check. An empty text
    // is accepted and takes that title off the band, while null changes nothing.
    if (!canvas || !text || alignment >= titles.size())
        return;
    titles[alignment] = text;
    try {
        DisplayRect band{20, 2, screenWidth - 20, titleHeight + 2};
        canvas->Fill(band, cDisplayWhite);
        for (uint8_t at = 0; at < titles.size(); ++at)
            if (!titles[at].empty())
                canvas->DrawText(band, titles[at], titleFont, at, cDisplayWhite);
        canvas->Show(band);
    } catch (const VantrelException&) {
        // A title that cannot be drawn leaves the frame as it is.
    }
}

// Needs the device lock and an open canvas, as after a BeginFrame that returned true; the canvas
// is used here without a check.
void DisplayOutput::SetUpTable(const uint8_t* columns, int count, int rows)
{
    cursorRow = grid->GetHeaderRows();
    cursorColumn = 0;
    grid->Clear();
    // Clear resets the counts and SetCellText ignores cells outside them, so they are set between
    // the two. With one heading row, 10 body rows make 11.
    grid->SetRowCount(rows + grid->GetHeaderRows());
    grid->SetColumnCount(count + grid->GetHeaderColumns());
    for (int i = 0; i < count; ++i) {
        // A skipped field still uses up its column, so the cells AddCell writes later stay under
        // the right headings.
        if (columns[i] >= ePrintFieldCount)
            continue;
        const PrintFieldDesc& field = GetPrintField(columns[i]);
        // The field's width is in characters: 6 of them at an average of 11 pixels make 66.
        grid->SetColumnWidth(i, field.width * canvas->AverageCharWidth(grid->GetCell(0, i).font));
        grid->SetCellText(0, i, GetPrintFieldHeading(columns[i]));
    }
}

bool DisplayOutput::BeginRows(int rows)
{
    if (!canvas)
        return false;
    LockMutex(deviceLock);
    cursorRow = grid->GetHeaderRows();
    cursorColumn = 0;
    grid->SetRowCount(rows + grid->GetHeaderRows());
    return true;
}

void DisplayOutput::EndRows()
{
    grid->Show();
    UnlockMutex(deviceLock);
}

void DisplayOutput::SetRowColour(uint32_t colour)
{
    if (colour != cNoColour)
        grid->SetRowColour(cursorRow, colour);
}

void DisplayOutput::AddCell(const char* text)
{
    // The column moves on even when the grid ignores the cell, so surplus cells do not spill into
    // the next row.
    grid->SetCellText(cursorRow, cursorColumn++, text);
}

void DisplayOutput::EndRow()
{
    cursorColumn = 0;
    ++cursorRow;
}

void DisplayOutput::ShowGrid()
{
    grid->Show();
}

void DisplayOutput::ShowTestScreen()
{
    MutexGuard guard(deviceLock);
    if (!canvas)
        return;
    DisplayRect screen{0, 0, screenWidth, screenHeight};
    canvas->Fill(screen, cDisplayWhite);
    titles = {};
    showsFrame = false;
    for (const AdvertLine& line : cAdvert)
        canvas->DrawText({line.x, line.y, screenWidth, screenHeight}, line.text, line.font,
                         DisplayTextAlignment_Left, cDisplayTransparent);
    canvas->Show(screen);
}

// Without the device lock, for the reason BeginFrame gives.
void DisplayOutput::PausePaging()
{
    grid->PausePaging();
}

void DisplayOutput::ResumePaging()
{
    // Only lifts the pause; the grid joins the scroller again at the next BeginFrame.
    grid->ResumePaging();
}
