#pragma once

#include <cstdint>

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// An informative message with a "Do not show this again" box tied to one of the settings'
// do-not-show-again flags.
class TInfoMessageDlg : public QDialog {
public:
    explicit TInfoMessageDlg(QWidget* parent);

    // Nothing when the flag is set; else shows the text modally, the box starting clear, and the
    // flag becomes whether it was ticked. Texts are Windows-1252.
    void ShowMessage(const char* text, uint8_t& doNotShowAgain, const char* caption = "Information");

private:
    QLabel* InfoTextLabel;
    QPushButton* OKBtn;
    QCheckBox* DoNotShowAgainBox;
};

extern TInfoMessageDlg* InfoMessageDlg;
