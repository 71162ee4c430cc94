#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/DisplayOutput.h"

class Mutex;
class VantrelException;

// What the spectator display shows in one situation: its columns, as print-field ids in the order
// they stand, and its title style.
struct DisplayMode {
    static constexpr int cMaxColumns = 15;

    int32_t count = 0;
    uint8_t ids[cMaxColumns] = {};
    uint8_t titleStyle = 0;
};

enum DisplayModeNumber : uint8_t {
    DisplayMode_Practice = 0,
    DisplayMode_QualifyingSelected = 1,
    DisplayMode_FastestLapSelected = 5,
    DisplayMode_FinalSelected = 9,
    DisplayMode_Count = 13,
};

// The spectator display's owner: opens and closes the display device and chooses its mode. Its lock
// comes before the lap counter's or the practice timer's, and both before the device's.
class DisplayController {
public:
    DisplayController();
    ~DisplayController();
    DisplayController(const DisplayController&) = delete;
    DisplayController& operator=(const DisplayController&) = delete;

    // Makes the device when there is none and opens the named display on it; VantrelException 52
    // when it cannot.
    void OpenDevice(const char* name);
    void CloseDevice();
    void ShowTestScreen();
    // Columns and title style of a mode of the table; any other mode changes nothing.
    void SelectMode(int mode);

    const DisplayMode& GetMode() const { return mode; }
    // For a look at what is drawn; the device belongs to the controller.
    DisplayOutput* GetDevice() const { return device.get(); }

protected:
    // How a display that cannot be opened is reported where no one waits for the answer.
    static void ShowAsStatusText(const VantrelException& error);

    // Keeps a frame or row update of the device open until it goes, however the drawing ends:
    // Held frame(*device, device->BeginFrame(), &DisplayOutput::EndFrame).
    class Held {
    public:
        Held(DisplayOutput& device, bool begun, void (DisplayOutput::*end)()) : device(device), begun(begun), end(end) {}
        ~Held()
        {
            if (begun)
                (device.*end)();
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        explicit operator bool() const { return begun; }

    private:
        DisplayOutput& device;
        bool begun;
        void (DisplayOutput::*end)();
    };

    // Holds the lap counter's or the practice timer's lock for its scope.
    template <typename Timer>
    class Locked {
    public:
        explicit Locked(Timer& timer) : timer(timer) { timer.Lock(); }
        ~Locked() { timer.Unlock(); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

    private:
        Timer& timer;
    };

    // A time in hundredths as seconds with two decimals.
    static std::string Hundredths(uint32_t time);

    Mutex* mutex;
    std::unique_ptr<DisplayOutput> device;
    DisplayMode mode;
};
