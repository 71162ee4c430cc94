#pragma once

#include <QColor>
#include <QWidget>

// One round lamp of the start-light panel. Its colour is the widget's "colour" property, so that
// a test or another screen reads it by the lamp's name alone.
class TLamp : public QWidget {
public:
    TLamp(QWidget* parent, const char* name, const QColor& colour);

    void SetColour(const QColor& colour);
    QColor GetColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
