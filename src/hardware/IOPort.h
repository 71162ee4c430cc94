#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Where a port's reader thread hands the bytes it read (the timing hardware controller).
using PortDataCallback = std::function<void(const uint8_t* bytes, size_t count)>;

// The port a decoder protocol talks to its decoder through: serial, USB box or TCP/IP.
class IOPort {
public:
    virtual ~IOPort() = default;

    // Makes the port ready for the decoder, raising RTS first when asked (serial ports only).
    virtual bool Connect(bool raiseRts) = 0;
    // The decoder no longer uses the port; RTS is cleared when asked (serial ports only).
    virtual void Disconnect(bool clearRts) = 0;
    // True when every byte was written.
    virtual bool WriteCommData(const void* bytes, size_t count) = 0;
};
