/*
 * Makes plain and list buttons that show only their caption and appends them to the bar in the
 * order of the calls; clicks and menu entries are the caller's to add.
 */
#include "ui/kit/ToolBarButtons.h"

#include <QMenu>
#include <QToolBar>

#include "ui/kit/ToolListButton.h"

QToolButton* MakeButton(QToolBar* bar, const char* name, const char* caption, const char* hint)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

TToolListButton* MakeListButton(QToolBar* bar, const char* name, const char* caption, const char* hint,
                                bool dropDown)
{
    auto* button = new TToolListButton(bar, name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The mode is set in both cases because TToolListButton's constructor has already chosen
    // MenuButtonPopup.
    button->setPopupMode(dropDown ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    // The button is made the menu's parent because setMenu does not take ownership.
    if (dropDown)
        button->setMenu(new QMenu(button));
    bar->addWidget(button);
    return button;
}
