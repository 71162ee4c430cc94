#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/kit/VantrelBaseScr.h"

class ArchiveMember;
class QLabel;
class TVantrelStringGrid;

// A list of members, one row each (name, archive class, archive number), ending in a blank row
// that stands for no member. The drivers screen lists its booked drivers; the archive screen the
// whole archive: the owner gives the members in a DriverOrder.
class TDriversSubScr : public TVantrelBaseScr {
public:
    using MemberSelected = std::function<void(uint16_t member)>;
    using DeleteKey = std::function<void()>;
    using GetMembers = std::function<void(uint8_t order, std::vector<ArchiveMember*>& members)>;

    explicit TDriversSubScr(QWidget* owner);

    void SetCallbacks(MemberSelected selected, DeleteKey deleteKey, GetMembers getMembers);
    // The list's heading ("Entered Drivers:" unless told).
    void SetHeading(const QString& text);
    // Fills the list in the meeting's own order of its members.
    void OnScreenShown() override;

    void FillList(uint8_t order, bool ascending);
    void AddDriver(uint16_t member);
    // Nothing for a member the list does not hold.
    void RemoveDriver(uint16_t member);
    // 0 selects the blank row; the selection callback is not called.
    void SelectDriver(uint16_t member);
    void ClearSelection();
    void SelectBlankRow();
    void RefreshSelectedDriver();
    void EnableList();
    void DisableList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The list row (counted from the first member) holding the member, -1 when none.
    int RowOf(uint16_t member) const;
    uint16_t MemberOfRow(int row) const;
    void WriteRow(int row, uint16_t member);
    void RowSelected(int row);

    QLabel* ListLabel;
    TVantrelStringGrid* DriverList;
    MemberSelected onMemberSelected;
    DeleteKey onDeleteKey;
    GetMembers pGetMembers;
    bool quiet = false;
};
