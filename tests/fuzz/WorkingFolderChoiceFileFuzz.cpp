// A data file with records of any bytes, enciphered as the program stores it and loaded as
// at start-up.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "store/datafiles/WorkingFolderChoiceFile.h"

KURA_FUZZ_TARGET(WorkingFolderChoiceFile)
{
    WorkingFolderChoiceFile common(Fuzz::Engine(), Fuzz::DataFolder(),
                                   Fuzz::ScratchPath(QStringLiteral("work")));
    Fuzz::WriteDataFile(common.filePath(), Fuzz::Bytes(data, size));
    common.load();
    Fuzz::ClearMessages();
    return 0;
}
