/*
 * Greys a button without disabling it, by changing its icon and caption colour and moving the
 * click handler from onClick to parkedClick. The clicked signal is connected once and runs
 * whatever onClick holds, so an empty one makes the click do nothing. GreyChange goes out last,
 * when IsGreyed already gives the new state.
 */
#include "ui/kit/ToolListButton.h"

#include <QCoreApplication>

const QEvent::Type TToolListButton::GreyChange = static_cast<QEvent::Type>(QEvent::registerEventType());

TToolListButton::TToolListButton(QWidget* parent, const char* name) : QToolButton(parent)
{
    setObjectName(name);
    setPopupMode(QToolButton::MenuButtonPopup);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(this, &QToolButton::clicked, this, [this] {
        if (onClick)
            onClick();
    });
}

void TToolListButton::SetIcons(const QIcon& colour, const QIcon& grey)
{
    imageColour = colour;
    // The derived grey icon is a pixmap made at the current icon size.
    imageGrey = grey.isNull() ? QIcon(colour.pixmap(iconSize(), QIcon::Disabled)) : grey;
    setIcon(greyed ? imageGrey : imageColour);
}

void TToolListButton::SetClickHandler(std::function<void()> handler)
{
    (greyed ? parkedClick : onClick) = std::move(handler);
}

void TToolListButton::Grey()
{
    setIcon(imageGrey);
    QPalette colours = palette();
    colours.setColor(QPalette::ButtonText, colours.color(QPalette::Disabled, QPalette::ButtonText));
    setPalette(colours);
    // On a second Grey in a row onClick is empty, and moving it would wipe the parked handler.
    if (onClick) {
        parkedClick = std::move(onClick);
        onClick = nullptr;
    }
    greyed = true;
    TellGreyChange();
}

void TToolListButton::Ungrey()
{
    setIcon(imageColour);
    // An empty palette drops the grey override, so the inherited colours apply again.
    setPalette(QPalette());
    if (parkedClick) {
        onClick = std::move(parkedClick);
        parkedClick = nullptr;
    }
    greyed = false;
    TellGreyChange();
}

void TToolListButton::TellGreyChange()
{
    QEvent change(GreyChange);
    QCoreApplication::sendEvent(this, &change);
}
