#pragma once

#include <functional>
#include <vector>

#include "platform/qt/SystemDevices.h"
#include "ui/kit/VantrelBaseScr.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class Settings;
class TimingHardwareController;
class TVantrelStringGrid;

// The settings screen: seven tabs over the one settings record. Every control stores its value the
// moment it changes or is left, device choices reach their devices at once, and each showing reads
// every value back from the record; the record is written to its file when the main window closes.
class TSettingsScr : public TVantrelBaseScr {
public:
    static constexpr int cMaxDisplayDevices = 10;

    // controller is the decoder's owner that the Lap Counting tab selects on.
    TSettingsScr(QWidget* owner, TimingHardwareController& controller);

    void OnScreenShown() override;
    // A track cell being edited is stored too: the tracks are kept when the grid is left.
    void OnScreenHidden() override;
    void CommitEdit() override;

    void SetRegionalCaptions();
    void LoadAll();

private:
    // The edits that store a number when left: what the edit shows from the record, and how its
    // typed text is stored (raising the setter's error when refused).
    struct NumberField {
        QLineEdit* edit;
        std::function<QString()> shown;
        std::function<void(const QString& typed)> store;
    };

    void MakeLapCountingTab(QTabWidget* tabs);
    void MakePrintingTab(QTabWidget* tabs);
    void MakeWebTab(QTabWidget* tabs);
    void MakeAudioTab(QTabWidget* tabs);
    void MakeDisplaysTab(QTabWidget* tabs);
    void MakeGeneralTab(QTabWidget* tabs);
    void MakeTracksTab(QTabWidget* tabs);
    void ConnectHandlers();
    QLineEdit* AddNumberField(QWidget* parent, const char* name, std::function<QString()> shown,
                              std::function<void(const QString&)> store);
    QCheckBox* AddSettingCheck(QWidget* parent, const char* name, const char* caption,
                               bool (Settings::*get)() const, void (Settings::*set)(bool));

    void LoadLapCounting();
    void LoadPrinters();
    void LoadAudio();
    void LoadDisplays();
    void LoadWeb();
    void LoadBlockedCrystals();
    void LoadLabelPreset();
    void LoadMemberFields();
    void LoadHeatBoard();
    void LoadLights();
    void LoadRegion();
    void LoadTracks();

    // Runs a setter; a refusal is shown and, while the control can take it, the control gets the focus.
    void Store(QWidget* control, const std::function<void()>& store);
    void NumberFieldExit(const NumberField& field);
    void LapCounterTypeBoxChange(int index);
    void PortBoxChange(int index);
    void TransponderMappingsBtnClick();
    void RaceDisplayBoxChange(int index);
    void TestDisplaysBtnClick();
    void ChangeWebOutputDirBtnClick();
    void RegionBoxChange(int index);
    void BlockedCrystalEntered();
    void TracksGridExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TimingHardwareController& controller;
    QTabWidget* PageControl;
    std::vector<NumberField> numberFields;
    // Each setting check with how it reads its setting.
    std::vector<std::pair<QCheckBox*, bool (Settings::*)() const>> settingChecks;

    QComboBox* LapCounterTypeBox;
    QLabel* PortLabel;
    QComboBox* PortBox;
    QLabel* IpAddressLabel;
    QLineEdit* LapCounterIpAddressEdit;
    QPushButton* TestAMBBtn;
    QPushButton* LearnTranspondersBtn;
    QPushButton* TransponderMappingsBtn;
    QCheckBox* AllowMultipleTranspondersPerCarCheck;
    QLabel* MultipleTranspondersNote;
    QCheckBox* EnableLoopInMidGridCheck;

    QCheckBox* PrintFormulasCheck;
    QCheckBox* PrintCarMakesCheck;
    QCheckBox* PrintMemTypesCheck;
    QCheckBox* PrintBRCAsCheck;
    QCheckBox* PrintPaidCheck;
    QLabel* AutoPrintFinalResultsLabel;
    QComboBox* LabelPresetSelect;
    QComboBox* PrinterNameBox;
    QLabel* RaceGraphsFinalsLabel;
    QComboBox* QualGraphBox;
    QComboBox* FinalsGraphBox;

    QLabel* WebOutputDirEdit;
    QPushButton* ChangeWebOutputDirBtn;
    QCheckBox* EnableAutoWebOutput;

    QRadioButton* AllVoicesOnBtn;
    QRadioButton* StartFinishVoicesOnlyBtn;
    QRadioButton* NoVoicesBtn;
    QLineEdit* StaggeredStartGapBox;

    QComboBox* RaceDisplayBox;
    QPushButton* TestDisplaysBtn;
    std::vector<DisplayDevice> displayDevices;

    QCheckBox* DisplayCarMakeCheck;
    QCheckBox* DisplayMemberTypeCheck;
    QCheckBox* DisplayBRCANoCheck;
    QCheckBox* DisplayFormulaCheck;
    QCheckBox* DisplayPaidCheck;
    // Each member field with the print field it allows.
    std::vector<std::pair<QCheckBox*, QCheckBox*>> fieldPrints;
    QLabel* HeatBoardPortLabel;
    QComboBox* HeatBoardTypeBox;
    QComboBox* HeatBoardPortBox;
    QLabel* LightsPortLabel;
    QComboBox* LightsTypeBox;
    QComboBox* LightsPortBox;
    QComboBox* RegionBox;
    QComboBox* RulesTypeCombo;
    QLineEdit* BlockedCrystalEdit;
    QListWidget* BlockedCrystalList;

    TVantrelStringGrid* TracksGrid;
    bool tracksShown = false;
};
