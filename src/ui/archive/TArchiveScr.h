#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/kit/VantrelBaseScr.h"

class ArchiveMember;
class QAction;
class QToolBar;
class QToolButton;
class TArchiveDetailsScr;
class TArchiveSubScr;
class TDriversSubScr;
class TToolListButton;

// The archive screen: archive files made, loaded, merged and saved; members found, added, edited
// and deleted in the member frame and the list; the name tables edited; the members printed or
// written as CSV. Every value shown is the global archive's.
class TArchiveScr : public TVantrelBaseScr {
public:
    explicit TArchiveScr(QWidget* owner);
    ~TArchiveScr() override;

    void OnScreenShown() override;
    void OnScreenHidden() override;
    void OnScreenDataChanged() override;
    // At least 593 pixels wide, and as wide as its frames need.
    QSize minimumSizeHint() const override;

    // Nothing while the screen is hidden; the controls follow whether an archive is loaded.
    void Refresh();
    void ShowMember(uint16_t member);
    void NewMember();
    void AddMember();
    // Nothing for a new member not yet added.
    void DeleteMember();
    // The list's members in that DriverOrder.
    void GetMembersSorted(uint8_t order, std::vector<ArchiveMember*>& members) const;

    void NewArchive();
    void LoadArchive(const std::string& path);
    void LoadArchiveFromDialog();
    void MergeArchive(const std::string& path);
    void MergeArchiveFromDialog();
    // Each true when the archive was saved (a save with no file goes to Save As); errors are shown.
    bool SaveArchive();
    bool SaveArchiveAs();
    void SaveArchiveAsCsv();
    void PrintMemberList();

    // The archive's callbacks: any thread for the state, the user-interface thread for the query.
    static void OnArchiveStateChanged(bool saved);
    static void OnArchiveSaveQuery();

private:
    void MakeToolBar();
    void MakeShortcuts();
    void EnableControls();
    void DisableControls();
    void SetControlsEnabled(bool enabled);
    // A member-frame field being edited commits before the archive is closed, saved or replaced.
    void TakeFocus();
    // The screen refreshed after the archive changed, also when the change failed; errors shown.
    void RefreshAfter(const std::function<void()>& change);
    void AskSaveArchive();
    void GreySaveButton();
    void UngreySaveButton();

    QToolBar* ToolBar1;
    QToolButton* SaveAllBtn;
    QToolButton* NewArchiveBtn;
    QToolButton* LoadArchiveBtn;
    QToolButton* MergeArchiveBtn;
    TToolListButton* SaveArchiveBtn;
    QAction* SaveMenuItem;
    QToolButton* NewMemberBtn;
    QToolButton* AddMemberBtn;
    QToolButton* DeleteMemberBtn;
    TToolListButton* PrintMemberListBtn;
    TArchiveSubScr* ArchiveSubScreen;
    TDriversSubScr* DriversSubScr;
    TArchiveDetailsScr* ArchiveDetailsScr;
};

// The one archive screen, while it exists.
extern TArchiveScr* pArchiveScreen;
