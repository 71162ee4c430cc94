#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "output/fields/FontSpec.h"

// An RGB colour reference as the fonts hold it: red in the low byte.
constexpr uint32_t DisplayRgb(uint8_t red, uint8_t green, uint8_t blue)
{
    return red | green << 8 | blue << 16;
}

constexpr uint32_t cDisplayWhite = DisplayRgb(255, 255, 255);
// A text background that leaves what lies beneath the text.
constexpr uint32_t cDisplayTransparent = 0xFFFFFFFF;

// Pixels from the top left; right and bottom lie just outside.
struct DisplayRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

enum DisplayTextAlignment : uint8_t {
    DisplayTextAlignment_Left = 0,
    DisplayTextAlignment_Right = 1,
    DisplayTextAlignment_Centre = 2,
};

// The surface the spectator display is drawn on: a screen's image, or a recording in tests.
class DisplayCanvas {
public:
    // Makes the canvas of a named display; VantrelException 52 when there is no such display.
    using Opener = std::function<std::unique_ptr<DisplayCanvas>(const std::string& name)>;

    virtual ~DisplayCanvas() = default;

    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual void Fill(const DisplayRect& rect, uint32_t colour) = 0;
    // One line of Windows-1252 text, from the top of the rectangle and clipped to it; the text's own
    // box is filled with the background unless that is cDisplayTransparent.
    virtual void DrawText(const DisplayRect& rect, const std::string& text, const FontSpec& font,
                          uint8_t alignment, uint32_t background) = 0;
    virtual int32_t AverageCharWidth(const FontSpec& font) = 0;
    // What was drawn in the rectangle reaches the screen.
    virtual void Show(const DisplayRect& rect) = 0;

    // Opens a display with the installed opener: the screens of the desktop unless a test set another.
    static std::unique_ptr<DisplayCanvas> Open(const std::string& name);
    // An empty opener puts back the desktop's screens.
    static void SetOpener(Opener opener);
};
