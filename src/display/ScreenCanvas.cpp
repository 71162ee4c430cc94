/*
 * Paints the display into an off-screen image and passes that image to a window on the named
 * screen. Fill and DrawText change only the image; nothing reaches the window until Show is
 * called. Sizes and font metrics come from the same image, so measured and painted text agree.
 */
#include "display/ScreenCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "platform/qt/DisplayScreens.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/helpers/Windows1252.h"

namespace {

// Points become pixels as on a common monitor.
constexpr int cDotsPerMetre = 3780;

// The lowest byte is red, then green, then blue: 0xFF8000 gives red 0, green 128 and blue 255.
QColor ToColour(uint32_t colour)
{
    return QColor(colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
}

QRect ToRect(const DisplayRect& rect)
{
    // The right and bottom edges of a DisplayRect lie outside it, while QRect's corner points are
    // inclusive. Left 0 and right 100 thus become pixels 0 to 99, and neighbouring rectangles do
    // not overlap.
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

QFont ToFont(const FontSpec& fontSpec)
{
    QFont font(QString::fromStdString(Windows1252ToUtf8(fontSpec.face)));
    font.setPointSize(fontSpec.size);
    font.setBold(fontSpec.bold);
    font.setItalic(fontSpec.italic);
    return font;
}

}  // namespace

std::unique_ptr<DisplayCanvas> ScreenCanvas::Open(const std::string& name)
{
    std::optional<ScreenArea> screen = DisplayScreens::Find(name);
    if (!screen || screen->width <= 0 || screen->height <= 0)
        throw VantrelException(MessageCode_SpectatorDisplayFailed);
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<DisplayCanvas>(new ScreenCanvas(name, screen->width, screen->height));
}

ScreenCanvas::ScreenCanvas(const std::string& name, int32_t width, int32_t height)
    : image(width, height, QImage::Format_RGB32), window(name)
{
    // Fixed at about 96 dots per inch, so a 12 point font is 16 pixels whatever the real screen
    // reports.
    image.setDotsPerMeterX(cDotsPerMetre);
    image.setDotsPerMeterY(cDotsPerMetre);
    image.fill(Qt::white);
}

void ScreenCanvas::Fill(const DisplayRect& rect, uint32_t colour)
{
    QPainter(&image).fillRect(ToRect(rect), ToColour(colour));
}

void ScreenCanvas::DrawText(const DisplayRect& rect, const std::string& text, const FontSpec& font,
                            uint8_t alignment, uint32_t background)
{
    int flags = Qt::AlignTop | Qt::TextSingleLine;
    flags |= alignment == DisplayTextAlignment_Right    ? Qt::AlignRight
             : alignment == DisplayTextAlignment_Centre ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
    QString line = QString::fromStdString(Windows1252ToUtf8(text));
    QPainter painter(&image);
    painter.setClipRect(ToRect(rect));
    painter.setFont(ToFont(font));
    // The background covers just the bounds of the text, not the whole rectangle, and the clip set
    // above also limits it.
    if (background != cDisplayTransparent)
        painter.fillRect(painter.boundingRect(ToRect(rect), flags, line), ToColour(background));
    painter.setPen(ToColour(font.colour));
    painter.drawText(ToRect(rect), flags, line);
}

int32_t ScreenCanvas::AverageCharWidth(const FontSpec& font)
{
    return QFontMetrics(ToFont(font), &image).averageCharWidth();
}

void ScreenCanvas::Show(const DisplayRect&)
{
    // The whole image is handed over; the rectangle is not used.
    window.Show(image);
}
