#pragma once

#include <functional>

#include <QEvent>
#include <QIcon>
#include <QToolButton>

// A tool-bar button with a drop-down menu and a greyed state. Greyed, it shows its grey icon and a
// grey caption and ignores clicks on its face, while its menu stays usable: the button is never
// disabled, its click handler is only parked.
class TToolListButton : public QToolButton {
public:
    TToolListButton(QWidget* parent, const char* name);

    // The icon shown while not greyed and the one while greyed (by default the colour icon's
    // disabled form).
    void SetIcons(const QIcon& colour, const QIcon& grey = QIcon());
    // The handler a click on the face runs; parked while greyed.
    void SetClickHandler(std::function<void()> handler);
    // Each sends the button GreyChange, for what follows its state.
    void Grey();
    void Ungrey();
    bool IsGreyed() const { return greyed; }

    static const QEvent::Type GreyChange;

private:
    void TellGreyChange();

    QIcon imageColour;
    QIcon imageGrey;
    std::function<void()> onClick;
    std::function<void()> parkedClick;
    bool greyed = false;
};
