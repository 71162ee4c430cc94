/*
 * Owns the output device and the current display mode. The device is made on the first open and
 * dropped on close, both under the mutex, and calls that need it do nothing while there is none.
 * Modes come from a fixed table indexed by mode number, each giving a column count, the column ids
 * and a title style.
 */
#include "display/DisplayController.h"

#include "display/DisplayViews.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/helpers/NumberFunctions.h"
#include "runtime/locks/Mutex.h"

namespace {

// The columns stand in the order given here.
const DisplayMode cModes[DisplayMode_Count] = {
    {5, {1, 3, 10, 11, 7}, 1},   // practice
    {5, {1, 2, 3, 22, 23}, 2},   // qualifying: selected
    {5, {1, 2, 3, 22, 23}, 2},   // racing
    {4, {1, 2, 3, 8}, 2},        // finishing
    {5, {1, 2, 3, 8, 20}, 2},    // ended
    {5, {1, 2, 3, 10, 11}, 2},   // fastest-lap qualifying: selected
    {5, {1, 2, 3, 10, 11}, 2},   // racing
    {5, {1, 2, 3, 10, 11}, 2},   // finishing
    {5, {1, 2, 3, 11, 20}, 2},   // ended
    {4, {1, 2, 3, 13}, 2},       // finals: selected
    {4, {1, 2, 3, 13}, 2},       // racing
    {4, {1, 2, 3, 13}, 2},       // finishing
    {4, {1, 2, 3, 13}, 2},       // ended
};

}  // namespace

DisplayController::DisplayController() : mutex(NewMutex("DisplayControllerDisplayOutputMutex")) {}

DisplayController::~DisplayController()
{
    // Reset by hand because members are destroyed only after this body, when the mutex would
    // already be gone.
    device.reset();
    DeleteMutex(mutex);
}

void DisplayController::OpenDevice(const char* name)
{
    MutexGuard guard(mutex);
    if (!device)
        device = std::make_unique<DisplayOutput>();
    // If this throws, the guard releases the lock and the device object stays for the next
    // attempt.
    device->Open(name);
}

void DisplayController::CloseDevice()
{
    MutexGuard guard(mutex);
    device.reset();
}

void DisplayController::ShowTestScreen()
{
    MutexGuard guard(mutex);
    if (device)
        device->ShowTestScreen();
}

void DisplayController::SelectMode(int number)
{
    if (number < 0 || number >= DisplayMode_Count)
        return;
    // The mode is kept even without a device, so GetMode answers either way.
    mode = cModes[number];
    if (device)
        device->SelectTitleStyle(mode.titleStyle);
}

void DisplayController::ShowAsStatusText(const VantrelException& error)
{
    DisplayViews::Status().ShowStatusText(error.GetText().c_str());
}

// For example, 2400 becomes 24.00.
std::string DisplayController::Hundredths(uint32_t time)
{
    char text[32];
    FormatFixed(text, sizeof text, static_cast<int32_t>(time), 2, 2);
    return text;
}
