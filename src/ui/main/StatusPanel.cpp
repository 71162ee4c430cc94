/*
 * Draws a label's text shortened to the panel's present width, leaving text() whole for callers.
 */
#include "ui/main/StatusPanel.h"

#include <QPainter>

QString StatusPanel::ShownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void StatusPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawText(contentsRect(), static_cast<int>(alignment()), ShownText());
}
