/*
 * Shows one reusable message box that is laid out afresh for each text. The constructor makes the
 * fixed parts; ShowMessage then sets the texts, measures them, places the box and button below,
 * and blocks until the dialog closes.
 */
#include "ui/main/InfoMessageDlg.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "runtime/helpers/Windows1252.h"
#include "ui/kit/TextFit.h"

TInfoMessageDlg* InfoMessageDlg = nullptr;

namespace {
constexpr int cMinimumWidth = 150;
}

TInfoMessageDlg::TInfoMessageDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("InfoMessageDlg");
    setWindowTitle("Information");
    auto* icon = new QLabel(this);
    icon->setObjectName("Image1");
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setGeometry(12, 12, 32, 32);
    InfoTextLabel = new QLabel(this);
    InfoTextLabel->setObjectName("InfoTextLabel");
    // Keeps Qt from reading a text that looks like markup as rich text.
    InfoTextLabel->setTextFormat(Qt::PlainText);
    InfoTextLabel->move(56, 16);
    DoNotShowAgainBox = new QCheckBox("Do not show this again", this);
    DoNotShowAgainBox->setObjectName("DoNotShowAgainBox");
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    OKBtn->ensurePolished();
    OKBtn->setFixedSize(OKBtn->sizeHint());
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TInfoMessageDlg::ShowMessage(const char* text, uint8_t& doNotShowAgain, const char* caption)
{
    if (doNotShowAgain)
        return;
    setWindowTitle(QString::fromStdString(Windows1252ToUtf8(caption)));
    InfoTextLabel->setText(QString::fromStdString(Windows1252ToUtf8(text)));
    InfoTextLabel->adjustSize();
    // A label 200 wide gives 56 + 200 + 20 = 276; one 40 wide gives 116, so the minimum of 150 or
    // the title's width decides.
    const int width = std::max({InfoTextLabel->x() + InfoTextLabel->width() + 20, cMinimumWidth, WindowTitleWidth(this)});
    // The icon is 32 high, so a label 16 high still counts as 32: 16 + 32 + 12 = 60.
    const int below = InfoTextLabel->y() + std::max(InfoTextLabel->height(), 32) + 12;
    DoNotShowAgainBox->move(12, below);
    DoNotShowAgainBox->adjustSize();
    OKBtn->move(width / 2 - (OKBtn->width() + 8) / 2, below + DoNotShowAgainBox->height() + 8);
    setFixedSize(width, OKBtn->y() + OKBtn->height() + 12);
    // Each showing starts with the box clear.
    DoNotShowAgainBox->setChecked(false);
    exec();
    // The result of exec is ignored, so a tick counts even when the dialog is dismissed without
    // OK.
    doNotShowAgain = DoNotShowAgainBox->isChecked();
}
