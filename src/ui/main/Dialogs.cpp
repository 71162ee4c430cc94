/*
 * Builds the program's shared dialogs on the main window and tears them down again in reverse.
 * Three of the global pointers are assigned and cleared here; the others are only deleted through
 * here. The progress dialog is also lent to the crystal sort, from just after it is made until
 * just before it is deleted. DestroyDialogs has to run while the main window still exists: a Qt
 * parent deletes its remaining children, which would leave a pointer such as InfoMessageDlg
 * dangling and delete that dialog twice.
 */
#include "ui/main/Dialogs.h"

#include "ui/main/InfoMessageDlg.h"
#include "ui/main/ProgressDlg.h"
#include "ui/main/RegionChangeDlg.h"
#include "ui/championship/TChampSelectDlg.h"
#include "ui/championship/TSelectMemberTypesDlg.h"
#include "ui/drivers/TClassOrderDlg.h"
#include "ui/drivers/TCombineClassesDlg.h"
#include "ui/drivers/TRaceReorderDlg.h"
#include "ui/drivers/TRaceSortDlg.h"
#include "ui/meeting/TFinalTieBreakDlg.h"
#include "ui/members/TMemberFindDlg.h"
#include "ui/members/TMemberSelectDlg.h"
#include "ui/personalbests/TMergePersonalBestDlgs.h"
#include "ui/print/TArchivePrintDlg.h"
#include "ui/print/TDriverPrintFieldSelectDlg.h"
#include "ui/print/TPracticeResultsPrintDlg.h"
#include "ui/print/TPrintChampTablesDlg.h"
#include "ui/race/TCrystalFindDlg.h"
#include "ui/race/TRaceSelectDlg.h"
#include "ui/results/TResultsModifyDlg.h"
#include "ui/transponders/THandoutTransponderMapDlg.h"
#include "ui/transponders/TLearnTranspondersDlg.h"
#include "ui/transponders/TTestAMBDlg.h"
#include "ui/transponders/TTransponderSelectDlg.h"
#include "ui/transponders/TTransponderToCarMapDlg.h"

void CreateDialogs(QWidget* mainWindow)
{
    InfoMessageDlg = new TInfoMessageDlg(mainWindow);
    ProgressDlg = new TProgressDlg(mainWindow);
    // Must follow the creation of ProgressDlg, or the sort would be handed a pointer to no dialog.
    SetCrystalSortProgress(ProgressDlg);
    RegionChangeDlg = new TRegionChangeDlg(mainWindow);
    // From here on the result of new is not kept; DestroyDialogs reaches these dialogs through
    // global pointers that this function does not set.
    new TChampSelectDlg(mainWindow);
    new TMemberSelectDlg(mainWindow);
    new TMemberFindDlg(mainWindow);
    new TPrintChampTablesDlg(mainWindow);
    new TArchivePrintDlg(mainWindow);
    new TSelectMemberTypesDlg(mainWindow);
    new TClassOrderDlg(mainWindow);
    new TCombineClassesDlg(mainWindow);
    new TRaceSortDlg(mainWindow);
    new TRaceReorderDlg(mainWindow);
    new TFinalTieBreakDlg(mainWindow);
    new TPracticeResultsPrintDlg(mainWindow);
    new TDriverPrintFieldSelectDlg(mainWindow);
    new TMergePersonalBestClassDlg(mainWindow);
    new TMergePersonalBestDriversDlg(mainWindow);
    new TCrystalFindDlg(mainWindow);
    new TRaceSelectDlg(mainWindow);
    new TTestAMBDlg(mainWindow);
    new TLearnTranspondersDlg(mainWindow);
    new TTransponderSelectDlg(mainWindow);
    new TTransponderToCarMapDlg(mainWindow);
    new THandoutTransponderMapDlg(mainWindow);
    new TResultsModifyDlg(mainWindow);
}

void DestroyDialogs()
{
    // Each clears its own pointer as it goes.
    delete ResultsModifyDlg;
    delete HandoutTransponderMapDlg;
    delete TransponderToCarMapDlg;
    delete TransponderSelectDlg;
    delete LearnTranspondersDlg;
    delete TestAMBDlg;
    delete RaceSelectDlg;
    delete CrystalFindDlg;
    delete MergePersonalBestDriversDlg;
    delete MergePersonalBestClassDlg;
    delete DriverPrintFieldSelectDlg;
    delete PracticeResultsPrintDlg;
    delete FinalTieBreakDlg;
    delete RaceReorderDlg;
    delete RaceSortDlg;
    delete CombineClassesDlg;
    delete ClassOrderDlg;
    delete SelectMemberTypesDlg;
    delete ArchivePrintDlg;
    delete PrintChampTablesDlg;
    delete MemberFindDlg;
    delete MemberSelectDlg;
    delete ChampSelectDlg;
    delete RegionChangeDlg;
    // Cleared by hand because CreateDialogs assigned it; the main window tests this pointer before
    // it opens the dialog.
    RegionChangeDlg = nullptr;
    // The sort lets go of the dialog before the delete, so it is never left with a pointer to a
    // destroyed one.
    SetCrystalSortProgress(nullptr);
    delete ProgressDlg;
    ProgressDlg = nullptr;
    delete InfoMessageDlg;
    InfoMessageDlg = nullptr;
}
