#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>

#include "platform/qt/DrawingSurface.h"

// Draws on a QPainter over a printer, a PDF writer or an image, measuring with the device's own
// font metrics. The painter begins on the device at the first drawing, so that until then the
// device's first page can still change its layout.
class QtDrawingSurface : public DrawingSurface {
public:
    // printable: the page's printable area in device pixels, placed where it lies on the paper.
    QtDrawingSurface(QPaintDevice& device, QPainter& painter, QRect printable);

    // The page after a change of layout.
    void SetPrintable(QRect area) { printable = area; }
    // The painter is active on the device (begun now when it was not yet).
    bool Begin();

    int GetDpiX() const override { return device.logicalDpiX(); }
    int GetDpiY() const override { return device.logicalDpiY(); }
    int GetPageWidth() const override { return printable.width(); }
    int GetPageHeight() const override { return printable.height(); }
    int GetPhysicalOffsetX() const override { return printable.x(); }
    int GetPhysicalOffsetY() const override { return printable.y(); }
    void SelectFont(const Font& font) override;
    TextMetrics GetTextMetrics() const override;
    int GetTextWidth(const std::string& text) const override;
    bool DrawText(int x, int y, const std::string& text) override;
    void DrawLines(const std::vector<Point>& points, uint32_t colour, int width) override;

private:
    QPaintDevice& device;
    QPainter& painter;
    QRect printable;
    QFont font;
    bool vertical = false;
    bool refused = false;
};
