/*
 * Lets the operator settle a search by picking one row of a modal table. SelectMember fills the
 * table from the archive, runs the dialog and reads the number back from the current row. The
 * dialog object is reused, so the rows and the confirmed flag are reset on every call.
 */
#include "ui/members/TMemberSelectDlg.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/archive/Archive.h"
#include "platform/qt/QtText.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/DialogButtons.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VisualCheck.h"

TMemberSelectDlg* MemberSelectDlg = nullptr;

namespace {
constexpr const char* cSource = "MemberSelectForm";
}

TMemberSelectDlg::TMemberSelectDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("MemberSelectDlg");
    setWindowTitle("Select Member");
    MemberList = new QTableWidget(0, 4, this);
    MemberList->setObjectName("MemberList");
    MemberList->setHorizontalHeaderLabels({"Arc", "Name", "Class", "Form"});
    MemberList->verticalHeader()->hide();
    MemberList->verticalHeader()->setDefaultSectionSize(16);
    MemberList->setSelectionBehavior(QAbstractItemView::SelectRows);
    MemberList->setSelectionMode(QAbstractItemView::SingleSelection);
    MemberList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MemberList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemberList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int widths[] = {30, 120, 120, 30};
    const QStringList widest[] = {{"4095"}, {cLongestMemberName}, {}, {}};
    for (int column = 0; column < 4; ++column)
        FitColumn(MemberList, column, widths[column], widest[column]);
    // Asked for after the columns have their widths, since it is taken from the table. The
    // horizontal bar is off, so columns that did not fit could not be scrolled to.
    MemberList->setMinimumWidth(ScrolledGridWidth(MemberList));

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "&OK", "OKBtn", "&Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // SelectMember goes by this flag and ignores the result of exec, so a further way of
        // accepting must set it too.
        confirmed = true;
        accept();
    });
    connect(MemberList, &QTableWidget::cellDoubleClicked, this, [this] {
        confirmed = true;
        accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MemberList);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    MemberSelectDlg = this;
}

TMemberSelectDlg::~TMemberSelectDlg()
{
    if (MemberSelectDlg == this)
        MemberSelectDlg = nullptr;
}

int TMemberSelectDlg::SelectMember(const std::vector<uint16_t>& numbers)
{
    CheckOnVisualThread(cSource);
    FillList(numbers);
    confirmed = false;
    exec();
    const int row = MemberList->currentRow();
    // The row is negative when the list was empty: OK then counts as no choice.
    if (!confirmed || row < 0)
        return -1;
    // The number comes from the data FillList stored in the first column, not from the cell's
    // text.
    return MemberList->item(row, 0)->data(Qt::UserRole).toInt();
}

void TMemberSelectDlg::FillList(const std::vector<uint16_t>& numbers)
{
    CheckOnVisualThread(cSource);
    MemberList->setRowCount(0);
    for (uint16_t number : numbers) {
        const ArchiveMember& member = gArchive.GetMember(number);
        const int row = MemberList->rowCount();
        MemberList->insertRow(row);
        const QString texts[] = {QString::number(number), QText(member.GetName()),
                                 QText(gArchive.GetClassName(member.GetClass())), QText(member.GetFormulaText())};
        for (int column = 0; column < 4; ++column)
            MemberList->setItem(row, column, new QTableWidgetItem(texts[column]));
        MemberList->item(row, 0)->setData(Qt::UserRole, number);
    }
    // The first row also becomes the current one, so pressing OK at once returns the first match.
    if (MemberList->rowCount() > 0)
        MemberList->selectRow(0);
}
