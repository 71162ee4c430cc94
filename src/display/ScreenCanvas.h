#pragma once

#include <QImage>
#include <memory>

#include "display/DisplayCanvas.h"
#include "platform/qt/ScreenWindow.h"

// The spectator display on a screen of the desktop: painted into an image of the screen's size on
// the drawing thread, and handed to the screen's window whenever a rectangle is shown.
class ScreenCanvas : public DisplayCanvas {
public:
    // VantrelException 52 when the desktop has no screen of that name.
    static std::unique_ptr<DisplayCanvas> Open(const std::string& name);

    int32_t Width() const override { return image.width(); }
    int32_t Height() const override { return image.height(); }
    void Fill(const DisplayRect& rect, uint32_t colour) override;
    void DrawText(const DisplayRect& rect, const std::string& text, const FontSpec& font, uint8_t alignment,
                  uint32_t background) override;
    int32_t AverageCharWidth(const FontSpec& font) override;
    void Show(const DisplayRect& rect) override;

    const QImage& Image() const { return image; }

private:
    ScreenCanvas(const std::string& name, int32_t width, int32_t height);

    QImage image;
    ScreenWindow window;
};
