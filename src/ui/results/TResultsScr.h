#pragma once

#include <cstdint>

#include "ui/kit/VantrelBaseScr.h"

class OutputTarget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolBar;
class QToolButton;

// The results screen: which report of the meeting (a heat, a final, the overall standings, a start
// order, the driver results), for which race and round, with lap times and charts or not, printed
// or saved as a web page or CSV file by the meeting's reports.
class TResultsScr : public TVantrelBaseScr {
public:
    // The report codes the list carries; a separator line does nothing.
    enum ReportCode {
        ReportCode_Separator = -2,
        ReportCode_Heat = 0,
        ReportCode_Final = 1,
        ReportCode_MultiLegFinal = 4,
        ReportCode_QualifyingOverall = 5,
        ReportCode_DriverResults = 8,
        ReportCode_StartOrder = 16,
    };

    explicit TResultsScr(QWidget* owner);

    void OnScreenShown() override;
    void OnScreenHidden() override;

    void PrintBtnClick();
    void HTMLBtnClick();
    void CSVButtonClick();

private:
    void MakeToolBar();
    void FillReportList();
    void ResultTypeBoxChange();
    void AllRacesBtnClick();
    void SpecificRaceBtnClick();
    int SelectedCode() const;
    // The file chosen in the save dialog (none when cancelled), then the report into it.
    void SaveAs(uint8_t kind, const char* title, const char* filter, const char* suffix);
    // The chosen report to the target; a failed report is code 49, every error is shown.
    void Output(const OutputTarget& target);
    bool Produce(const OutputTarget& target);
    uint8_t Race() const;
    uint8_t Round(const char* what) const;

    QToolBar* ToolBar1;
    QToolButton* PrintBtn;
    QToolButton* HTMLBtn;
    QToolButton* CSVButton;
    QLabel* Label1;
    QComboBox* ResultTypeBox;
    QRadioButton* AllRacesBtn;
    QRadioButton* SpecificRaceBtn;
    QLabel* RaceLabel;
    QLineEdit* RaceEdit;
    QLabel* RoundLabel;
    QLineEdit* RoundEdit;
    QCheckBox* LapTimesCheck;
    QCheckBox* GraphsCheck;
    bool initialised = false;
    bool filling = false;
};
