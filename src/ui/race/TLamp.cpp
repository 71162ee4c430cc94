/*
 * Draws a filled circle in a colour kept as a dynamic property.
 */
#include "ui/race/TLamp.h"

#include <QPainter>

TLamp::TLamp(QWidget* parent, const char* name, const QColor& colour) : QWidget(parent)
{
    setObjectName(name);
    setFixedSize(18, 18);
    SetColour(colour);
}

void TLamp::SetColour(const QColor& colour)
{
    // Setting a dynamic property does not repaint the widget, hence the update() after it.
    setProperty("colour", colour);
    update();
}

QColor TLamp::GetColour() const { return property("colour").value<QColor>(); }

void TLamp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(GetColour());
    // The inset keeps the outline inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
}
