#pragma once

#include <cstdint>
#include <functional>

#include "ui/kit/VantrelBaseScr.h"

class Driver;
class QLabel;
class QTableWidget;
class TVantrelStringGrid;

// The race table page of the drivers screen: the meeting's 20 races by 100 car slots as member
// numbers the operator types, clears and shifts, with the name and crystal of each car of the
// selected race beside it. Cell (column r, row s) of the race grid is car slot s - 1 of race r - 1.
class TRaceTableScr : public TVantrelBaseScr {
public:
    using MemberSelected = std::function<void(uint16_t member)>;
    using MemberBooked = std::function<void()>;

    explicit TRaceTableScr(QWidget* owner);

    void OnScreenShown() override;
    void OnScreenHidden() override;
    // A number being typed into a cell goes to the meeting first.
    void CommitEdit() override;

    void FillRaceTable();
    void ShowRaceInfo(uint8_t race);
    // 255 when no cell is selected or the page is not shown.
    uint8_t GetSelectedRace() const;
    uint8_t GetSelectedSlot() const;
    // The driver's member into its race and slot, that race's information shown, the selection one
    // cell on (as Enter moves it).
    void ShowDriver(const Driver& driver);
    void ClearCell(uint8_t race, uint8_t slot);
    void SetMemberSelectedCallback(MemberSelected callback) { onMemberSelected = std::move(callback); }
    // Called once a number typed into a cell has booked its member.
    void SetMemberBookedCallback(MemberBooked callback) { onMemberBooked = std::move(callback); }

    // Ctrl+F9 and Ctrl+F10 in the current race.
    void InsertSpace();
    void DeleteSpace();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Enter moves one cell on; keys that type no number are dropped.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CellSelected(int row, int column);
    void MoveToNextCell();
    void EditStarted(int row, int column);
    // The number typed is dropped: nothing goes to the meeting, and the cell shows what its race holds.
    void AbandonEdit();
    void CommitPendingEdit();
    void ShowTitle(uint8_t race);
    void PlaceRaceLabel();
    void ShowMemberInfo(uint16_t member);
    // Writes member (0 for none) into the race grid's cell of race and slot.
    void SetRaceCell(uint8_t race, uint8_t slot, int member);
    int RaceCellMember(int row, int column) const;
    // A member moved one slot by a shift, without a new crystal.
    void ShiftMember(uint8_t race, uint8_t fromSlot, uint8_t toSlot);

    QLabel* TitleLabel;
    QLabel* RaceLabel;
    QTableWidget* RaceGrid;
    TVantrelStringGrid* InfoGrid;
    bool editPending = false;
    int editCol = 0;
    int editRow = 0;
    MemberSelected onMemberSelected;
    MemberBooked onMemberBooked;
};
