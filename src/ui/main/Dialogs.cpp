#include "ui/main/Dialogs.h"

#include "ui/main/InfoMessageDlg.h"
#include "ui/main/ProgressDlg.h"
#include "ui/main/RegionChangeDlg.h"

void CreateDialogs(QWidget* mainWindow)
{
    InfoMessageDlg = new TInfoMessageDlg(mainWindow);
    ProgressDlg = new TProgressDlg(mainWindow);
    SetCrystalSortProgress(ProgressDlg);
    RegionChangeDlg = new TRegionChangeDlg(mainWindow);
}

void DestroyDialogs()
{
    delete RegionChangeDlg;
    RegionChangeDlg = nullptr;
    SetCrystalSortProgress(nullptr);
    delete ProgressDlg;
    ProgressDlg = nullptr;
    delete InfoMessageDlg;
    InfoMessageDlg = nullptr;
}
