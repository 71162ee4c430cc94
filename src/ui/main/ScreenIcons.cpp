/*
 * Draws the program's icons in code, on 32 by 32 pixel images, so no picture files are needed.
 */
#include "ui/main/ScreenIcons.h"

#include <QPainter>
#include <QPixmap>

QIcon ScreenIcon(char initial, const QColor& colour)
{
    QPixmap image(32, 32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    // One pixel is left free around the disc, so the smoothed outline is not cut at the edge.
    painter.drawEllipse(1, 1, 30, 30);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QString(QChar(initial)));
    return QIcon(image);
}

QIcon VantrelIcon()
{
    // A chequered flag.
    QPixmap image(32, 32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Four squares of 8 pixels fill the 32. Those with an even row plus column are black: (0,0)
    // and (1,1), but not (0,1).
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            if ((row + col) % 2 == 0)
                painter.fillRect(col * 8, row * 8, 8, 8, Qt::black);
    return QIcon(image);
}
