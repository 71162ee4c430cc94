#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QPainter>

#include "platform/qt/DrawingSurface.h"

// Draws on a QPainter over a printer, a PDF writer or an image, measuring with the device's own
// font metrics. The painter must be active while the surface is used.
class QtDrawingSurface : public DrawingSurface {
public:
    // offset: where the painter's origin lies on the paper.
    QtDrawingSurface(QPainter& painter, int pageWidth, int pageHeight, QPoint offset = {});

    int GetDpiX() const override { return painter.device()->logicalDpiX(); }
    int GetDpiY() const override { return painter.device()->logicalDpiY(); }
    int GetPageWidth() const override { return pageWidth; }
    int GetPageHeight() const override { return pageHeight; }
    int GetPhysicalOffsetX() const override { return offset.x(); }
    int GetPhysicalOffsetY() const override { return offset.y(); }
    void SelectFont(const Font& font) override;
    TextMetrics GetTextMetrics() const override;
    int GetTextWidth(const std::string& text) const override;
    bool DrawText(int x, int y, const std::string& text) override;
    void DrawLines(const std::vector<Point>& points, uint32_t colour, int width) override;

private:
    QPainter& painter;
    int pageWidth;
    int pageHeight;
    QPoint offset;
    QFont font;
    bool vertical = false;
};
