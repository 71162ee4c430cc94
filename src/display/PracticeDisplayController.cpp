/*
 * Draws the practice ranking as a table on a device opened under the race display's configured
 * name. Starting practice, or choosing a display while it runs, goes through Show, which opens the
 * device, selects the practice columns and redraws everything; a passing rewrites the rows alone.
 * Both drawing paths take the controller's mutex first and the practice timer's lock second, and
 * keep them until the drawing is done, so the records stay put between sorting and output.
 */
#include "display/PracticeDisplayController.h"

#include <string>

#include "model/settings/Settings.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/locks/Mutex.h"

PracticeDisplayController gPracticeDisplayController;

namespace {

constexpr uint32_t cGreen = DisplayRgb(0, 160, 0);

}  // namespace

// The rank counts from 0, so the first record shows "1". An id without a case gives an empty text,
// which still fills its cell and keeps the later columns in place.
std::string PracticeDisplayController::CellText(uint8_t id, const DriverPracticeData& record, int rank)
{
    switch (id) {
    case 1: return std::to_string(rank + 1);
    case 3: return record.GetName();
    case 5: return record.FormatBestRun();
    case 6: return record.FormatBestRunWhole();
    case 7: return Hundredths(record.GetBestRunLap());
    case 10: return Hundredths(record.GetLastLap());
    case 11: return Hundredths(record.GetBestLap());
    default: return "";
    }
}

void PracticeDisplayController::PracticeStarted()
{
    running = true;
    Show();
}

void PracticeDisplayController::DisplayChosen()
{
    if (running)
        Show();
}

void PracticeDisplayController::Show()
{
    try {
        Open();
    } catch (const VantrelException& error) {
        // After a failure the mode stays as it was and nothing is drawn. An empty display name is
        // no failure: Open returns normally and Redraw then stops if there is no device.
        ShowAsStatusText(error);
        return;
    }
    SelectMode(DisplayMode_Practice);
    Redraw();
}

void PracticeDisplayController::Open()
{
    std::string name = gSettings.GetRaceDisplayName();
    if (name.empty())
        return;
    OpenDevice(name.c_str());
    // Stored after OpenDevice, so an exception from it leaves the setting unchanged.
    gSettings.SetRaceDisplayName(name.c_str());
}

void PracticeDisplayController::PracticeStopped()
{
    running = false;
    CloseDevice();
}

void PracticeDisplayController::Redraw()
{
    MutexGuard guard(mutex);
    if (!device)
        return;
    Locked<PracticeTimer> practice(gPracticeTimer);
    Held frame(*device, device->BeginFrame(), &DisplayOutput::EndFrame);
    if (!frame)
        return;
    device->SetTitle("Practice Results", DisplayTextAlignment_Left);
    device->SetTitle("VANTREL", DisplayTextAlignment_Right);
    std::vector<PracticeTimer::Record> records;
    gPracticeTimer.GetSortedResults(records);
    device->SetUpTable(mode.ids, mode.count, static_cast<int>(records.size()));
    DrawRows(records);
    device->ShowGrid();
}

void PracticeDisplayController::UpdatePassing()
{
    MutexGuard guard(mutex);
    if (!device)
        return;
    Locked<PracticeTimer> practice(gPracticeTimer);
    std::vector<PracticeTimer::Record> records;
    gPracticeTimer.GetSortedResults(records);
    // The row count is given before the rows, so both must come from the same sorted list. The
    // titles and column setup of the last Redraw are not repeated.
    if (Held rows(*device, device->BeginRows(static_cast<int>(records.size())), &DisplayOutput::EndRows); rows)
        DrawRows(records);
}

void PracticeDisplayController::DrawRows(const std::vector<PracticeTimer::Record>& records)
{
    for (size_t rank = 0; rank < records.size(); ++rank) {
        device->SetRowColour(cGreen);
        for (int column = 0; column < mode.count; ++column)
            device->AddCell(CellText(mode.ids[column], *records[rank], static_cast<int>(rank)).c_str());
        device->EndRow();
    }
}
