/*
 * Carries out report drawing as QPainter calls on the paint device it was given. Measuring needs
 * just the selected font and the device, so a report can be laid out without starting the painter;
 * drawing goes through Begin, which starts it on demand. The constructor selects a font, so both
 * work before the first SelectFont.
 */
#include "platform/qt/QtDrawingSurface.h"

#include <QFontMetrics>
#include <QPen>
#include <QPolygon>

#include "runtime/helpers/Windows1252.h"

namespace {

QString ToQString(const std::string& text) {
    return QString::fromStdString(Windows1252ToUtf8(text));
}

}  // namespace

QtDrawingSurface::QtDrawingSurface(QPaintDevice& device, QPainter& painter, QRect printable)
    : device(device), painter(painter), printable(printable) {
    SelectFont({10, false, false, false});
}

bool QtDrawingSurface::Begin() {
    // A device that refused once (a file that cannot be written) is not asked again at each drawing.
    if (!painter.isActive() && !refused)
        refused = !painter.begin(&device);
    return painter.isActive();
}

void QtDrawingSurface::SelectFont(const Font& selected) {
    font = QFont("Arial");
    font.setPointSize(selected.points);
    font.setWeight(selected.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(selected.italic);
    vertical = selected.vertical;
}

DrawingSurface::TextMetrics QtDrawingSurface::GetTextMetrics() const {
    QFontMetrics metrics(font, &device);
    return {metrics.ascent() + metrics.descent(), metrics.leading(), metrics.averageCharWidth()};
}

int QtDrawingSurface::GetTextWidth(const std::string& text) const {
    return QFontMetrics(font, &device).horizontalAdvance(ToQString(text));
}

bool QtDrawingSurface::DrawText(int x, int y, const std::string& text) {
    // An empty line only moves the pen: it leaves the page blank, free to turn.
    if (text.empty())
        return true;
    if (!Begin())
        return false;
    // QPainter places text by its baseline while callers give its top, so the ascent is added:
    // with an ascent of 30, text at y 100 has its baseline at 130.
    int ascent = QFontMetrics(font, &device).ascent();
    painter.setFont(font);
    painter.setPen(Qt::black);
    if (!vertical) {
        painter.drawText(x, y + ascent, ToQString(text));
        return painter.isActive();
    }
    // Turned by -90 degrees, the painter's x axis runs up the page and its y axis to the right, so
    // here the ascent shifts the baseline right of x. Without the restore, later drawings would be
    // moved and turned too.
    painter.save();
    painter.translate(x, y);
    painter.rotate(-90);
    painter.drawText(0, ascent, ToQString(text));
    painter.restore();
    return painter.isActive();
}

void QtDrawingSurface::DrawLines(const std::vector<Point>& points, uint32_t colour, int width) {
    if (!Begin())
        return;
    QPolygon line;
    for (const Point& p : points)
        line << QPoint(p.x, p.y);
    // For example, 0xFF8000 gives red 0, green 128 and blue 255.
    painter.setPen(QPen(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF), width));
    painter.drawPolyline(line);
}
