#pragma once

#include <cstdint>
#include <optional>

#include <QDialog>

class QLineEdit;

// "Select Race/Round": the next race and round to run, given to the race timer.
class TRaceSelectDlg : public QDialog {
public:
    explicit TRaceSelectDlg(QWidget* parent);
    ~TRaceSelectDlg() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OkBtnClick();
    // The field's race or round as the timer's index; an empty field or one without a number is
    // refused in a box, and takes the focus.
    std::optional<uint8_t> TypedIndex(QLineEdit* edit, const char* what);

    QLineEdit* RaceNoEdit;
    QLineEdit* RoundNoEdit;
};

extern TRaceSelectDlg* RaceSelectDlg;
