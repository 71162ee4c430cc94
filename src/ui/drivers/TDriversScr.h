#pragma once

#include <cstdint>
#include <vector>

#include "ui/kit/VantrelBaseScr.h"

class ArchiveMember;
class QToolBar;
class QToolButton;
class TArchiveSubScr;
class TDriversSubScr;
class TEntriesScr;
class TRaceTableScr;
class TTimesScr;
class TToolListButton;

// The drivers screen: members found and edited in the member frame are booked into the meeting and
// removed from it; the booked drivers show as a list or in their races; heats and finals are
// sorted and reordered; race lists, envelope labels and a driver list are printed.
class TDriversScr : public TVantrelBaseScr {
public:
    explicit TDriversScr(QWidget* owner);

    void OnScreenShown() override;
    void OnScreenHidden() override;
    void OnScreenDataChanged() override;

    void OnMemberSelected(uint16_t member);
    void OnNewMemberRequested();
    void BookIn();
    void Unbook();
    // Also run by the main window when the operator agrees to sort the finals.
    void SortRaces();
    void ReorderRaces();
    void ShowListPage();
    void ShowTablePage();
    void Cancel();
    void SaveAllCommand();
    void PrintRaceList();
    void PrintEnvelopeLabels();
    // The fields asked for first; nothing when the operator cancels.
    void PrintDriverList();
    // The shown member's booked driver in the results dialog; the times page shows the outcome.
    void ModifyResults();
    // The booked drivers' archive members in that DriverOrder; drivers whose member the archive no
    // longer holds are left out.
    void GetMembersInOrder(uint8_t order, std::vector<ArchiveMember*>& members) const;

private:
    void MakeToolBar();
    void SetBookButtons(bool book, bool unbook);
    // Heats (1), finals (3), or 0 when the operator ends the sort, from the meeting's sort state.
    uint8_t AskWhatToSort();
    void ShowEntries();
    void FocusMemberFrame();
    // The dialog, the sort, and the race table shown after it.
    void SortRacesThroughDialog();
    void TakeWindowBack();

    QToolBar* ToolBar1;
    QToolButton* SaveAllBtn;
    QToolButton* BookInBtn;
    TToolListButton* UnbookBtn;
    QToolButton* NewMemberBtn;
    QToolButton* ListButton;
    QToolButton* RaceTableBtn;
    TToolListButton* SortRacesBtn;
    TToolListButton* PrintBtn;
    TArchiveSubScr* ArchiveSubScreen;
    TDriversSubScr* DriversSubScr;
    TRaceTableScr* RaceTableScr;
    TEntriesScr* EntriesScr;
    TTimesScr* TimesScr;
};
