/*
 * Offers the archive's named classes in a combo box; unnamed ones are skipped, so an item's
 * position can differ from its class number.
 */
#include "ui/kit/ClassNameList.h"

#include <QComboBox>

#include "model/archive/Archive.h"
#include "platform/qt/QtText.h"

void FillArchiveClassNames(QComboBox* box)
{
    box->clear();
    for (uint8_t classIndex = 0; classIndex < Archive::cMaxNoOfClasses; ++classIndex) {
        const char* name = gArchive.GetClassName(classIndex);
        if (name[0] != 0)
            box->addItem(QText(name), classIndex);
    }
    box->setCurrentIndex(-1);
}
