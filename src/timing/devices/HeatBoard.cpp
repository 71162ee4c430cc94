/*
 * Keeps a serial display board in step with the race by sending it either one byte or a text
 * frame. Opening claims the port in both the communication control and the resource register, and
 * closing gives both back. The race, clock and leader fields persist between calls, so a change to
 * one of them resends the whole frame. The lock covers the type, the port and the write, not the
 * building of a frame.
 */
#include "timing/devices/HeatBoard.h"

#include <vector>

#include "hardware/CommControl.h"
#include "hardware/ResourceRegister.h"
#include "model/settings/Settings.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/locks/Mutex.h"
#include "timing/race/LapCounter.h"

HeatBoard gHeatBoard;

namespace {

// The race number race + 1 in BCD: tens in the high nibble, units in the low.
uint8_t RaceNumberByte(uint8_t race)
{
    int number = race + 1;
    // Race index 11 is number 12 and becomes 0x12.
    return static_cast<uint8_t>((number / 10) << 4 | number % 10);
}

}  // namespace

HeatBoard::HeatBoard() : mutex(NewMutex("HeatBoardMutex"))
{
}

HeatBoard::~HeatBoard()
{
    DeleteMutex(mutex);
}

void HeatBoard::ApplySettings()
{
    uint8_t newType = gSettings.GetHeatBoardType();
    if (newType != HeatBoardType_None)
        Open(newType, gSettings.GetHeatBoardPort());
}

void HeatBoard::SetType(uint8_t newType)
{
    // If Open throws, the line that stores the type is skipped, so settings that Open has reset to
    // no board stay that way.
    if (newType != HeatBoardType_None)
        Open(newType, GetPort());
    else
        Close();
    gSettings.SetHeatBoardType(newType);
}

void HeatBoard::SetPort(uint8_t newPort)
{
    uint8_t currentType = GetType();
    if (currentType != HeatBoardType_SerialPort && currentType != HeatBoardType_AdvancedSerial)
        return;
    if (newPort == cNoPort)
        Close();
    else
        Open(currentType, newPort);
    gSettings.SetHeatBoardPort(newPort);
}

uint8_t HeatBoard::GetType() const
{
    MutexGuard guard(mutex);
    return type;
}

uint8_t HeatBoard::GetPort() const
{
    MutexGuard guard(mutex);
    return port;
}

void HeatBoard::Open(uint8_t newType, uint8_t newPort)
{
    MutexGuard guard(mutex);
    if (newPort != cNoPort) {
        // Checked before Close, so a clash leaves the present board open and the settings
        // untouched.
        GetResourceRegister().CheckClash(ResourceKind_HeatBoard, newType, cPortTypeSerial, newPort);
        // Releases the old port first, which also allows reopening the same port with another
        // type. The lock is recursive, so Close may take it again.
        Close();
        try {
            GetCommControl().AcquirePort(newPort, true);
        } catch (const VantrelException&) {
            // The old board is already closed here, so the settings are made to agree with that
            // before the exception goes on.
            gSettings.SetHeatBoardPort(cNoPort);
            gSettings.SetHeatBoardType(HeatBoardType_None);
            throw;
        }
        GetResourceRegister().Register(ResourceKind_HeatBoard, newType, cPortTypeSerial, newPort);
        port = newPort;
    }
    // Without a port only the type is remembered; a later SetPort needs it to open the board.
    type = newType;
}

void HeatBoard::Close()
{
    MutexGuard guard(mutex);
    if (port != cNoPort) {
        GetCommControl().ReleasePort(port);
        GetResourceRegister().Unregister(ResourceKind_HeatBoard);
    }
    port = cNoPort;
    type = HeatBoardType_None;
}

void HeatBoard::SetRace(uint8_t newRace, uint8_t newRound)
{
    uint8_t currentType = GetType();
    if (currentType == HeatBoardType_SerialPort) {
        uint8_t number = RaceNumberByte(newRace);
        Send(HeatBoardType_SerialPort, &number, 1);
    } else if (currentType == HeatBoardType_AdvancedSerial) {
        race = newRace;
        round = newRound;
        RebuildLeaders();
        SendFrame();
    }
}

void HeatBoard::SetTime(int32_t newSeconds)
{
    if (newSeconds == -1)
        return;
    // 125 seconds become 2 and 5, sent as "2:5" without padding. The type is not checked here,
    // because Send discards the frame for any other board.
    minutes = newSeconds / 60;
    seconds = newSeconds % 60;
    SendFrame();
}

void HeatBoard::Refresh()
{
    if (GetType() != HeatBoardType_AdvancedSerial)
        return;
    RebuildLeaders();
    SendFrame();
}

void HeatBoard::RebuildLeaders()
{
    // Cleared first, so that with fewer than ten cars the remaining places hold cNoCar and
    // MakeFrame skips them.
    for (Leader& leader : leaders)
        leader = Leader();
    // Held from the ordering to the last read, as the laps are read from the cars themselves.
    MutexGuard guard(gLapCounter.GetMutex());
    std::vector<LapCounter::Car> order;
    gLapCounter.GetRunningOrder(order);
    for (size_t i = 0; i < order.size() && i < cLeaderCount; ++i)
        leaders[i] = {order[i]->GetCarIndex(), order[i]->GetLaps(), order[i]->GetImproved()};
}

std::string HeatBoard::MakeFrame() const
{
    // First race and round, 125 seconds, car index 4 with 12 laps and improved, then index 6 with
    // 11 laps: "[1:1:2:5:5,7,:12,11,:5,:]". Lap counts are sent as they are, without the added 1.
    std::string frame = "[" + std::to_string(round + 1) + ":" + std::to_string(race + 1) + ":" +
                        std::to_string(minutes) + ":" + std::to_string(seconds) + ":";
    for (const Leader& leader : leaders)
        if (leader.car != cNoCar)
            frame += std::to_string(leader.car + 1) + ",";
    frame += ":";
    for (const Leader& leader : leaders)
        if (leader.car != cNoCar)
            frame += std::to_string(leader.laps) + ",";
    frame += ":";
    for (const Leader& leader : leaders)
        if (leader.car != cNoCar && leader.improved)
            frame += std::to_string(leader.car + 1) + ",";
    return frame + ":]";
}

void HeatBoard::SendFrame()
{
    std::string frame = MakeFrame();
    Send(HeatBoardType_AdvancedSerial, frame.data(), frame.size());
}

void HeatBoard::Send(uint8_t forType, const void* bytes, size_t count)
{
    // The type is tested again under the lock, since the board may have been closed or reopened as
    // another kind after the caller looked.
    MutexGuard guard(mutex);
    // A failed write is not reported: the board is only a display.
    if (type == forType && port != cNoPort)
        GetCommControl().WriteData(bytes, count, port);
}
