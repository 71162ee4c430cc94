#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/kit/VantrelBaseScr.h"

class ArchiveMember;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class UnknownMemberException;

// The member details frame of the archive and drivers screens: a member found by name, archive
// number or national-body number, shown in fields that store every change at once into the archive
// member or, in meeting mode, into the member's booked driver. A member not found can be created.
// The frame holds only the number it shows; its owner decides what a selection, a data change and
// a request for a new member do.
class TArchiveSubScr : public TVantrelBaseScr {
public:
    using MemberSelected = std::function<void(uint16_t member)>;
    using Notification = std::function<void()>;

    explicit TArchiveSubScr(QWidget* owner);

    void SetCallbacks(MemberSelected selected, Notification dataChanged, Notification newMemberRequested);
    void SetMeetingMode(bool on);
    // The frame's heading ("Driver Details:" unless told).
    void SetHeading(const QString& text);
    // The national-body label and the layout of the fields the display settings switch on.
    void OnScreenShown() override;

    // False for 0 or a member that cannot be shown (the frame is then in search mode).
    bool ShowMember(uint16_t member);
    void EnterSearchMode();
    // The next free archive number, the search text (other than the prompt) as the name.
    void NewMember();
    // The new member of the fields into the archive, asking about a similar one; a refused
    // duplicate passes DuplicateMemberException on.
    void AddMember();
    void DeleteMember();

    uint16_t GetArchiveNumber() const { return archiveNumber; }
    bool IsNewMember() const { return newMember; }
    bool GetPaid() const;
    // 255 when none.
    uint8_t GetCurrentCrystal() const;
    // The meeting transponder shown as "(n)"; 0 when none.
    uint32_t GetMeetingTransponder() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A field's label and its control, enabled, disabled and placed together.
    struct Field {
        QLabel* label;
        QWidget* control;
    };

    void MakeFields();
    void MakeCrystalFields();
    void ConnectFieldHandlers();
    void ClearFields();
    void EnterEditMode(bool isNew, uint16_t number);
    void FillNameLists();
    void EnableFields(bool enabled);
    // The fields' pixel sizes and places, each grown to what the frame's font needs.
    struct Metrics {
        int label;    // a label's height
        int control;  // an edit's, drop-down list's or button's height
        int check;    // a check box's height
        int pitch;    // from a field's label to the next field's
        int leftWidth;
        int rightX;
        int rightWidth;
        int Right() const { return rightX + rightWidth; }
    };
    Metrics FieldMetrics() const;
    void LayOutFields();
    void ShowBookedDriver(uint16_t member);
    void Search();
    void SearchFor(const QString& text);
    void OfferNewMember(const UnknownMemberException& missing);
    // The shown member when it is in the archive and not a new one, else null.
    ArchiveMember* StoredMember();
    void DataChanged();
    // A meeting operation on the shown member's driver; "Driver is not booked in." is ignored.
    void WithBookedDriver(const std::function<void()>& operation);
    void NameExit();
    void AbilityExit();
    void BodyNumberExit();
    void TransponderExit();
    // A number field left: the typed number (0 when empty or not a number) stored into the shown
    // member unless it is the stored one; a refusal shows its box, puts the stored number back and
    // gives the field the focus.
    void NumberExit(QLineEdit* field, void (*store)(ArchiveMember&, long long typed),
                    long long (*stored)(const ArchiveMember&));
    void ShowOwnTransponder(uint32_t transponder);
    // A meeting (loan) transponder: "(n)" in the disabled field.
    void ShowMeetingTransponder(uint32_t transponder);
    // The unknown transponders of the driver's race, or a loan transponder, chosen for the driver.
    void SelectTrBtnClick();
    void CrystalEntered();
    void ToggleCrystal(uint8_t crystal);
    void ClearCrystals();
    void ListCrystals(const std::vector<uint8_t>& crystals);
    void SelectCurrentCrystal(uint8_t crystal);
    // The booked driver's crystal selected in the current-crystal box.
    void ShowDriversCrystal();
    std::vector<uint8_t> ListedCrystals() const;

    QLabel* MainLabel;
    QLineEdit* SearchEdit;
    QLabel* ArchiveNoEdit;
    QLineEdit* NameEdit;
    QComboBox* ClassBox;
    QLineEdit* AbilityEdit;
    QComboBox* CarMakeBox;
    QComboBox* FormulaBox;
    QComboBox* MemberTypeBox;
    QLineEdit* BRCAEdit;
    QLabel* GovBodyLabel;
    QLineEdit* TrEdit;
    QPushButton* SelectTrBtn;
    QCheckBox* PaidCheck;
    QCheckBox* ExcludeFromFinalsSortCheck;
    QLineEdit* CrystalEdit;
    QListWidget* CrystalList;
    QComboBox* CurrentCrystalBox;
    QWidget* ArcNoPanel;
    Field nameField, classField, abilityField, carField, formulaField, typeField, bodyField, transponderField,
        archiveField, crystalEntryField, currentCrystalField;

    uint16_t archiveNumber = 0;
    bool newMember = false;
    bool meetingMode = false;
    bool filling = false;
    MemberSelected onMemberSelected;
    Notification onDataChanged;
    Notification onNewMemberRequested;
};
