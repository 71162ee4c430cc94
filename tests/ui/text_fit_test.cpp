#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/ClassGroup.h"
#include "model/meeting/Meeting.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/RegionStrings.h"
#include "model/settings/Settings.h"
#include "support/MainWindowRun.h"
#include "support/ScreenChild.h"
#include "support/ScreenFixture.h"
#include "support/TempHome.h"
#include "support/TouringClub.h"
#include "support/XServer.h"
#include "ui/kit/VantrelBaseScr.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/main/InfoMessageDlg.h"
#include "ui/main/MainDlg.h"
#include "ui/race/TCrystalFindDlg.h"

namespace {

std::string Name(const QWidget* widget)
{
    return widget->objectName().isEmpty() ? widget->metaObject()->className() : widget->objectName().toStdString();
}

std::string Cut(const QWidget* widget, const QString& text, int needed, int has)
{
    return Name(widget) + " \"" + text.toStdString() + "\" needs " + std::to_string(needed) + ", has " +
           std::to_string(has);
}

// Headings as the header style draws them: the text between the style's margins.
void CheckHeadings(const QTableView* grid, std::vector<std::string>& cuts)
{
    const QHeaderView* header = grid->horizontalHeader();
    if (header->isHidden())
        return;
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int section = 0; section < header->count(); ++section) {
        const QString text = grid->model()->headerData(section, Qt::Horizontal).toString();
        const int needed = header->fontMetrics().horizontalAdvance(text) + margins;
        if (!header->isSectionHidden(section) && needed > header->sectionSize(section))
            cuts.push_back(Cut(grid, text, needed, header->sectionSize(section)));
    }
}

// Cells as the grid's item delegate lays them out, which cuts a text a fraction of a pixel too wide
// (the grid's own drawing needs less).
void CheckCells(const QTableView* grid, std::vector<std::string>& cuts)
{
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int col = 0; col < model->columnCount(); ++col) {
            const QModelIndex cell = model->index(row, col);
            const QString text = cell.data().toString();
            const int width = grid->columnWidth(col) - (grid->showGrid() ? 1 : 0);
            const int needed = grid->sizeHintForIndex(cell).width();
            if (!text.isEmpty() && needed > width)
                cuts.push_back(Cut(grid, text, needed, width));
        }
    }
}

// The widget's place in its window.
QRect InWindow(const QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint()), widget->size()); }

// A grid stands inside its parent, shows every column whole unless it can scroll sideways, and neither
// a neighbour (its own drop-down list over a cell aside) nor another grid of the window lies over it.
void CheckPlace(const QTableView* grid, std::vector<std::string>& cuts)
{
    if (!grid->parentWidget()->rect().contains(grid->geometry()))
        cuts.push_back(Name(grid) + " stands out of " + Name(grid->parentWidget()));
    for (const QObject* object : grid->parentWidget()->children()) {
        const auto* neighbour = qobject_cast<const QWidget*>(object);
        if (neighbour && neighbour != grid && neighbour->isVisible() && !neighbour->isWindow() &&
            neighbour->objectName() != grid->objectName() + "_ComboBox" &&
            neighbour->geometry().intersects(grid->geometry()))
            cuts.push_back(Name(grid) + " lies under " + Name(neighbour));
    }
    for (const QTableView* other : grid->window()->findChildren<QTableView*>())
        if (other != grid && other->isVisible() && other->parentWidget() != grid->parentWidget() &&
            InWindow(other).intersects(InWindow(grid)))
            cuts.push_back(Name(grid) + " meets " + Name(other));
    if (grid->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        return;
    const int last = grid->horizontalHeader()->count() - 1;
    const int right = last < 0 ? 0 : grid->columnViewportPosition(last) + grid->columnWidth(last);
    if (right > grid->viewport()->width())
        cuts.push_back(Cut(grid, "last column", right, grid->viewport()->width()));
}

// A closed drop-down list shows its item in its edit field.
void CheckComboBox(const QComboBox* box, std::vector<std::string>& cuts)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const int field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
    for (int item = 0; item < box->count(); ++item) {
        const int needed = box->fontMetrics().horizontalAdvance(box->itemText(item));
        if (needed > field)
            cuts.push_back(Cut(box, box->itemText(item), needed, field));
    }
}

// A push button's caption inside its frame, where the style draws it (the style's least width of a
// button aside); a check box's or radio button's beside its indicator.
void CheckButton(const QAbstractButton* button, std::vector<std::string>& cuts)
{
    const QStyle* style = button->style();
    QString caption = button->text();
    caption.remove('&');
    int needed = button->minimumSizeHint().width();
    if (qobject_cast<const QPushButton*>(button))
        needed = button->fontMetrics().horizontalAdvance(caption) +
                 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) +
                 (button->icon().isNull() ? 0 : button->iconSize().width());
    if (needed > button->width())
        cuts.push_back(Cut(button, caption, needed, button->width()));
}

// A window's caption in a title bar, in bold as window managers commonly draw it, beside the bar's
// icon and three buttons, each about a bar high.
std::vector<std::string> CutCaption(const QWidget* window)
{
    QFont bold = window->font();
    bold.setBold(true);
    const int bar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int needed = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 4 * bar;
    if (needed > window->width())
        return {Cut(window, window->windowTitle() + " (caption)", needed, window->width())};
    return {};
}

// Every grid, drop-down list, label and button shown below root, with the texts that do not fit.
std::vector<std::string> CutTexts(QWidget* root)
{
    std::vector<std::string> cuts;
    for (QTableView* grid : root->findChildren<QTableView*>()) {
        if (!grid->isVisible())
            continue;
        CheckHeadings(grid, cuts);
        CheckCells(grid, cuts);
        CheckPlace(grid, cuts);
    }
    for (QComboBox* box : root->findChildren<QComboBox*>())
        if (box->isVisible())
            CheckComboBox(box, cuts);
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisible() && !label->wordWrap() && label->width() < label->minimumSizeHint().width())
            cuts.push_back(Cut(label, label->text(), label->minimumSizeHint().width(), label->width()));
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->isVisible() && !qobject_cast<QToolButton*>(button))
            CheckButton(button, cuts);
    return cuts;
}

// The contrast of two colours as the web's accessibility rules count it: 1 for none, 21 for black on white.
double Contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A meeting's description of 64 characters, as long as the meeting holds.
constexpr const char* cLongDescription = "Winter Series Round 12: Electric Touring and Buggy, Sport Centre";

// The club with its longest values: a four-digit member of a twenty-letter name, a long class name,
// "Schumacher" among the car makes, a seven-digit transponder, all booked into the meeting; the
// championship's Touring table with that member at 100 %; a personal best of that member at a
// meeting of the longest description.
class TextFit : public ScreenTest {
protected:
    TextFit()
    {
        MakeClub();
        gArchive.GetClass(2).Set("Electric Touring");
        gArchive.GetCarMake(0).Set("Schumacher");
        gArchive.GetMemberType(0).Set("Associate");
        gArchive.AddMember(ArchiveMember(4095, "Sebastian Schumacher", 2, 255, 50, {5}, 0, 0, 2100000, 32767), true);
        Book({1, 2, 3, 4, 5, 6, 4095});
        gChampionship.Reset(false);
        gChampionship.New();
        gChampionship.SetNoOfRounds(12);
        gChampionship.SetRoundsToCount(1);
        gChampionship.SetClassTablePoints(0, 250);
        gChampionship.GetClassTable(0).AddMember(4095);
        gChampionship.GetClassTable(0).SetMemberRoundPoints(4095, 0, 250);
        gSettings.Save();  // no region question at start
        run = std::make_unique<MainWindowRun>();
        run->window->resize(800, 600);
        gPersonalBestManager.AddResult(0, gPersonalBestManager.FindOrAddMeeting("31/12/2026", cLongDescription),
                                       gPersonalBestManager.FindOrAddClass("Electric Touring"), "Sebastian Schumacher",
                                       BasicResult(20, 30100, 1450));
        MainWindowRun::Settle();
    }
    ~TextFit() override
    {
        run.reset();
        gChampionship.Reset(false);
        gPersonalBestManager.Clear();
    }

    QWidget* Show(TVantrelBaseScr* screen)
    {
        run->window->ShowScreenWithButton(screen);
        MainWindowRun::Settle();
        return run->window;
    }
    QWidget* Click(TVantrelBaseScr* screen, const char* button)
    {
        Show(screen);
        Find<QToolButton>(screen, button)->click();
        MainWindowRun::Settle();
        return run->window;
    }

    std::unique_ptr<MainWindowRun> run;
};

// The cars of a heat as the race screen draws them, at their widest.
void FillRaceGrids()
{
    auto* cars = Find<TVantrelStringGrid>(RaceScr, "CarsGrid");
    const QStringList car = {"1", "100F", "Transponder 2100000", "9999", "9999.99", "999.99", "999.99"};
    for (int col = 0; col < car.size(); ++col)
        cars->SetCell(col, 1, car[col]);
    auto* side = Find<TVantrelStringGrid>(RaceScr, "AuxGrid");
    const QStringList predicted = {"999 / 9999.99", "YES", "100"};
    for (int col = 0; col < side->ColCount(); ++col)
        side->SetCell(col, 1, side->ColCount() == 3 ? predicted[col] : "+ 999 Laps");
}

// Every crystal label of every region's table.
QStringList EveryCrystal()
{
    QStringList labels;
    for (int region = 0; region < eRegion_Count; ++region) {
        gCrystalDatabase.SelectRegion(region);
        for (uint16_t crystal = 0; crystal < gCrystalDatabase.GetCurrentTable().GetEntryCount(); ++crystal)
            labels.append(QString::fromStdString(gCrystalDatabase.GetCrystalLabel(static_cast<uint8_t>(crystal))));
    }
    gCrystalDatabase.SelectRegion(eRegion_UnitedKingdom);
    return labels;
}

// The grid's column holds each text, at its fractional width as Qt lays it out, between the item
// delegate's margins and, unless the grid is to scroll to it, stands whole in view with the grid
// scrolled to its left.
void CheckColumn(const QTableView* grid, int column, const QStringList& texts, bool inView, std::vector<std::string>& cuts)
{
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const int width = grid->columnWidth(column) - (grid->showGrid() ? 1 : 0);
    for (const QString& text : texts) {
        const int needed = static_cast<int>(std::ceil(QFontMetricsF(grid->font(), grid).horizontalAdvance(text))) + margins;
        if (needed > width)
            cuts.push_back(Cut(grid, text, needed, width));
    }
    const int right = grid->columnViewportPosition(column) + grid->columnWidth(column);
    if (inView && (grid->columnViewportPosition(column) < 0 || right > grid->viewport()->width()))
        cuts.push_back(Cut(grid, "column " + QString::number(column) + " in view", right, grid->viewport()->width()));
}

}  // namespace

// Each field at the widest value it can hold: a twenty-letter name, the longest class name, the
// highest member number, the longest crystal of any region, a meeting's longest description, the
// longest race lengths and every region's start types.
TEST_F(TextFit, EachFieldHoldsItsWidestValueAt800By600)
{
    const QString name = "Sebastian Schumacher", className = "Electric Touring";
    const QStringList crystals = EveryCrystal();
    CarPosition previous;
    gMeeting.MoveDriverToRace(0, 0, 4095, previous, false);
    auto crystalFinder = [&]() -> QWidget* {
        QWidget* shown = nullptr;
        WhenModal([&](QWidget* dialog) {
            shown = dialog;
            QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->reject(); });
        });
        CrystalFindDlg->ShowForRace(0);
        return shown;
    };
    auto driversBests = [&] {
        Show(PersonalBestScr);
        Find<TVantrelStringGrid>(PersonalBestScr, "BestResultGrid")->setCurrentCell(0, 0);
        MainWindowRun::Settle();
        return run->window;
    };
    auto meeting = [&] { return Show(MeetingScr); };
    struct Case {
        const char* view;
        std::function<QWidget*()> show;
        const char* grid;
        int column;
        QStringList widest;
        bool inView = true;
    };
    const std::vector<Case> cases = {
        {"meeting", meeting, "ClassesGrid", 0, {className}},
        {"meeting", meeting, "ClassesGrid", 1, cLongestRaceLengths},
        {"meeting", meeting, "ClassesGrid", 2, {"1h59m59s"}},
        {"meeting", meeting, "ClassesGrid", 3, {"59s"}},
        {"meeting", meeting, "ClassesGrid", 4, {"1m59s"}},
        {"meeting", meeting, "ClassesGrid", 5, {"Stagger Start", "IFMAR Start", "Grid Start", "Full-Field Start",
                                                "Rolling"}},
        {"meeting", meeting, "AdvancedGrid", 0, cLongestRaceLengths},
        {"meeting", meeting, "AdvancedGrid", 1, cLongestRaceLengths},
        {"meeting", meeting, "AdvancedGrid", 2, cLongestRaceLengths},
        {"meeting", meeting, "AdvancedGrid", 3, cLongestRaceLengths},
        {"drivers list", [&] { return Click(DriversScr, "ListButton"); }, "DriverList", 0, {name}},
        {"drivers list", [&] { return Click(DriversScr, "ListButton"); }, "DriverList", 1, {className}},
        {"drivers list", [&] { return Click(DriversScr, "ListButton"); }, "DriverList", 2, {"4095"}},
        {"drivers list", [&] { return Click(DriversScr, "ListButton"); }, "TotalsGrid", 0, {className}},
        {"drivers race table", [&] { return Click(DriversScr, "RaceTableBtn"); }, "InfoGrid", 0, {name}},
        {"drivers race table", [&] { return Click(DriversScr, "RaceTableBtn"); }, "InfoGrid", 1, crystals},
        {"drivers race table", [&] { return Click(DriversScr, "RaceTableBtn"); }, "RaceGrid", 0, {"4095"}},
        {"frequency finder", crystalFinder, "DriverSelectGrid", 1, {name}},
        {"frequency finder", crystalFinder, "DriverSelectGrid", 2, crystals},
        {"personal bests", [&] { return Show(PersonalBestScr); }, "BestResultGrid", 0, {name}},
        {"personal bests", driversBests, "DriverResultGrid", 1, {cLongDescription}, false},
        {"personal bests", [&] { return Show(PersonalBestScr); }, "MeetingGrid", 0, {"31/12/2026"}},
        {"personal bests", [&] { return Show(PersonalBestScr); }, "MeetingGrid", 1, {cLongDescription}, false},
    };
    for (const Case& c : cases) {
        QWidget* shown = c.show();
        ASSERT_NE(shown, nullptr) << c.view;
        auto* grid = Find<QTableView>(shown, c.grid);
        std::vector<std::string> cuts;
        CheckColumn(grid, c.column, c.widest, c.inView, cuts);
        EXPECT_EQ(cuts, std::vector<std::string>()) << c.view << ", " << c.grid;
    }
    // The page shows the name as the store holds it: its first nineteen letters.
    EXPECT_EQ(Find<TVantrelStringGrid>(PersonalBestScr, "BestResultGrid")->Cell(0, 1), name.left(19));
}

// A class name as long as the archive holds it, of wide letters, shows whole in each column of class
// names, with the screen's other texts whole beside it.
TEST_F(TextFit, TheClassColumnsHoldTheLongestClassNameOfTheMeetingAt800By600)
{
    struct Case {
        const char* view;
        std::function<QWidget*()> show;
        const char* grid;
        int column;
        bool everyText = true;
    };
    const std::vector<Case> cases = {
        {"drivers list", [&] { return Click(DriversScr, "ListButton"); }, "DriverList", 1},
        {"drivers list", [&] { return Click(DriversScr, "ListButton"); }, "TotalsGrid", 0},
        {"meeting", [&] { return Show(MeetingScr); }, "ClassesGrid", 0},
        // Only the member list here, the one that the archive screen shares with the drivers screen.
        {"archive", [&] { return Show(ArchiveScr); }, "DriverList", 1, false},
    };
    for (const QString& longest : {QString(19, 'M'), QString(20, 'W')}) {
        gArchive.GetClass(2).Set(longest.toStdString().c_str());
        for (const Case& c : cases) {
            QWidget* shown = c.show();
            std::vector<std::string> cuts;
            CheckColumn(Find<QTableView>(shown, c.grid), c.column, {longest}, true, cuts);
            EXPECT_EQ(cuts, std::vector<std::string>()) << c.view << ", " << c.grid;
            if (c.everyText) {
                EXPECT_EQ(CutTexts(shown), std::vector<std::string>()) << c.view;
            }
        }
    }
    // A longer name typed into the meeting's class grid widens its column as it is stored.
    gArchive.GetClass(2).Set("Electric Touring");
    auto* classes = Find<TVantrelStringGrid>(Show(MeetingScr), "ClassesGrid");
    const QString typed(20, 'W');
    LeaveField(TypeIntoCell(classes, 3, 0, typed), "Enter", [] {});
    MainWindowRun::Settle();
    EXPECT_EQ(std::string(gArchive.GetClassName(3)), typed.toStdString());
    std::vector<std::string> cuts;
    CheckColumn(classes, 0, {typed}, true, cuts);
    EXPECT_EQ(cuts, std::vector<std::string>());
    EXPECT_EQ(CutTexts(run->window), std::vector<std::string>());
}

// Beside a race's names and crystals, the race table shows the numbers of several races at once, and
// the race's title whole with a combined group of the longest name.
TEST_F(TextFit, TheRaceTableShowsFourRacesBesideItsNamesUnderItsWholeTitle)
{
    CarPosition previous;
    gMeeting.MoveDriverToRace(19, 0, 4095, previous, false);
    ClassGroup& group = gMeeting.GetClassGroup(gMeeting.GetRace(19).GetClassGroup());
    group.AddClass(0);
    group.SetName("Electric Touring Pro");
    QWidget* shown = Click(DriversScr, "RaceTableBtn");
    Find<QTableWidget>(shown, "RaceGrid")->setCurrentCell(0, 19);
    const auto* title = Find<QLabel>(shown, "RaceLabel");
    EXPECT_EQ(title->text(), "Race 20 - <Electric Touring Pro>:");
    EXPECT_GE(title->width(), title->minimumSizeHint().width());

    Find<QTableWidget>(shown, "RaceGrid")->setCurrentCell(0, 0);
    auto* races = Find<QTableView>(shown, "RaceGrid");
    int whole = 0;
    while (races->columnViewportPosition(whole) + races->columnWidth(whole) <= races->viewport()->width())
        ++whole;
    EXPECT_GE(whole, 4);
    EXPECT_LE(Find<QWidget>(DriversScr, "RaceTableScr")->width(), 421);
}

// A short message leaves the information box as wide as its caption needs.
TEST_F(TextFit, TheInformationBoxShowsItsCaptionWhole)
{
    std::vector<std::string> cuts = {"not shown"};
    WhenModal([&](QWidget* dialog) {
        cuts = CutCaption(dialog);
        static_cast<QDialog*>(dialog)->accept();
    });
    uint8_t doNotShowAgain = 0;
    InfoMessageDlg->ShowMessage("Done.", doNotShowAgain);
    EXPECT_EQ(cuts, std::vector<std::string>());
}

TEST_F(TextFit, EveryScreenShowsItsTextsWholeAt800By600)
{
    struct Case {
        const char* view;
        std::function<QWidget*()> show;
    };
    const std::vector<Case> cases = {
        {"meeting", [&] { return Show(MeetingScr); }},
        {"drivers list", [&] { return Show(DriversScr); }},
        {"drivers race table", [&] { return Click(DriversScr, "RaceTableBtn"); }},
        {"practice", [&] { return Show(PracticeScr); }},
        {"race, marshals", [&] { return Show(RaceScr); }},
        {"race, predictions", [&] { return Click(RaceScr, "PredictionsBtn"); }},
        {"race, gaps", [&] { return Click(RaceScr, "GapsBtn"); }},
        {"results", [&] { return Show(ResultsScr); }},
        {"archive", [&] { return Show(ArchiveScr); }},
        {"championship details", [&] { return Show(ChampScr); }},
        {"championship points", [&] { return Click(ChampScr, "PointsBtn"); }},
        {"personal bests", [&] { return Show(PersonalBestScr); }},
        {"settings", [&] { return Show(SettingsScr); }},
    };
    for (const Case& c : cases) {
        QWidget* shown = c.show();
        EXPECT_EQ(shown->size(), QSize(800, 600)) << c.view;
        if (shown->isAncestorOf(RaceScr) && RaceScr->isVisible())
            FillRaceGrids();
        EXPECT_EQ(CutTexts(shown), std::vector<std::string>()) << c.view;
        for (QTabWidget* tabs : shown->findChildren<QTabWidget*>()) {
            for (int tab = 1; tabs->isVisible() && tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                MainWindowRun::Settle();
                EXPECT_EQ(CutTexts(shown), std::vector<std::string>()) << c.view << ", " << tabs->tabText(tab).toStdString();
            }
        }
    }
}

TEST_F(TextFit, EveryDialogShowsItsTextsWhole)
{
    Show(DriversScr);
    for (QDialog* dialog : run->window->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
        dialog->show();
        MainWindowRun::Settle();
        EXPECT_EQ(CutTexts(dialog), std::vector<std::string>()) << Name(dialog);
        // The information box takes its width from each message it shows.
        if (dialog != InfoMessageDlg) {
            EXPECT_EQ(CutCaption(dialog), std::vector<std::string>()) << Name(dialog);
        }
        dialog->hide();
        MainWindowRun::Settle();
    }
}

TEST_F(TextFit, TheSideGridsGreyedHeadingsAreLegible)
{
    Show(RaceScr);
    auto* side = Find<TVantrelStringGrid>(RaceScr, "AuxGrid");
    ASSERT_FALSE(side->isEnabled());
    const QPalette headings = side->horizontalHeader()->palette();
    EXPECT_GE(Contrast(headings.color(QPalette::Disabled, QPalette::ButtonText),
                       headings.color(QPalette::Disabled, QPalette::Button)), 4.5);
}

// Each view of the race screen's side grid takes the width of its own columns, whichever view was
// shown before it.
TEST_F(TextFit, TheSideGridShowsEveryColumnOfEachViewWhole)
{
    Show(RaceScr);
    auto* side = Find<TVantrelStringGrid>(RaceScr, "AuxGrid");
    for (const char* view : {"PredictionsBtn", "GapsBtn", "MarshallsBtn", "GapsBtn", "PredictionsBtn"}) {
        Click(RaceScr, view);
        MainWindowRun::Settle();
        EXPECT_EQ(side->viewport()->width(), side->horizontalHeader()->length()) << view;
    }
}

// On the X platform, as the program runs, at the desktop's own font resolution and at 96, 120 and 144
// dots per inch, the points page's name column holds a deleted member's stand-in and a twenty-letter
// name whole as Qt draws the cell: Bob, deleted, in Touring's table beside Sebastian.
TEST(TextFitOnX, ThePointsPagesNamesHoldADeletedMembersStandInWholeAtEveryFontResolution)
{
    TempHome home;
    MakeTouringClub();
    gChampionship.GetClassTable(0).SetMemberRoundPoints(2, 0, 20);
    gArchive.DeleteMember(2);
    gArchive.SaveAs(home.File("club.kar").c_str());
    gChampionship.SaveAs(home.File("cup.kch").c_str());
    gChampionship.Reset(false);
    gArchive.Reset(false);

    XServer x(800, 600);
    ASSERT_FALSE(x.Display().empty());
    for (const char* dpi : {static_cast<const char*>(nullptr), "96", "120", "144"}) {
        const std::string resolution = dpi ? dpi : "the desktop's";
        ScreenChild child(VANTREL_SCREEN_CHILD, x.Display(), dpi, home.File("cup.kch"));
        std::vector<std::string> names, cuts;
        for (std::string line; !(line = child.ReadLine()).empty() && line != "shown";) {
            const size_t told = line.rfind(": needs ");
            ASSERT_NE(told, std::string::npos) << line;
            int needs = 0, has = 0;
            ASSERT_EQ(std::sscanf(line.c_str() + told, ": needs %d, has %d", &needs, &has), 2) << line;
            names.push_back(line.substr(0, told));
            if (needs > has)
                cuts.push_back(line);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"???Deleted Member???", "Sebastian Schumacher"})) << resolution;
        EXPECT_EQ(cuts, std::vector<std::string>()) << resolution;
    }
}
