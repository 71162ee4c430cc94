#include "platform/qt/QtDrawingSurface.h"

#include <QFontMetrics>
#include <QPen>
#include <QPolygon>

#include "runtime/Windows1252.h"

namespace {

QString ToQString(const std::string& text) {
    return QString::fromStdString(Windows1252ToUtf8(text));
}

}  // namespace

QtDrawingSurface::QtDrawingSurface(QPainter& painter, int pageWidth, int pageHeight, QPoint offset)
    : painter(painter), pageWidth(pageWidth), pageHeight(pageHeight), offset(offset) {
    SelectFont({10, false, false, false});
}

void QtDrawingSurface::SelectFont(const Font& selected) {
    font = QFont("Arial");
    font.setPointSize(selected.points);
    font.setWeight(selected.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(selected.italic);
    vertical = selected.vertical;
    painter.setFont(font);
}

DrawingSurface::TextMetrics QtDrawingSurface::GetTextMetrics() const {
    QFontMetrics metrics(painter.font(), painter.device());
    return {metrics.ascent() + metrics.descent(), metrics.leading(), metrics.averageCharWidth()};
}

int QtDrawingSurface::GetTextWidth(const std::string& text) const {
    return QFontMetrics(painter.font(), painter.device()).horizontalAdvance(ToQString(text));
}

bool QtDrawingSurface::DrawText(int x, int y, const std::string& text) {
    int ascent = QFontMetrics(painter.font(), painter.device()).ascent();
    painter.setPen(Qt::black);
    if (!vertical) {
        painter.drawText(x, y + ascent, ToQString(text));
        return painter.isActive();
    }
    painter.save();
    painter.translate(x, y);
    painter.rotate(-90);
    painter.drawText(0, ascent, ToQString(text));
    painter.restore();
    return painter.isActive();
}

void QtDrawingSurface::DrawLines(const std::vector<Point>& points, uint32_t colour, int width) {
    QPolygon line;
    for (const Point& p : points)
        line << QPoint(p.x, p.y);
    painter.setPen(QPen(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF), width));
    painter.drawPolyline(line);
}
