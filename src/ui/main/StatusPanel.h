#pragma once

#include <QLabel>

// A panel of the main window's status bar. A text longer than the panel is wide (a refusal's 79
// characters at 800 by 600) ends in "…" where it is cut, rather than in half a letter at the edge.
class StatusPanel : public QLabel {
public:
    explicit StatusPanel(QWidget* parent) : QLabel(parent) {}

    // The text as drawn in the panel's width now.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
