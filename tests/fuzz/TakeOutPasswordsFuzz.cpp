// A data file with records of any bytes, enciphered as the program stores it and loaded as
// at start-up.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "store/datafiles/TakeOutPasswords.h"

KURA_FUZZ_TARGET(TakeOutPasswordsFile)
{
    TakeOutPasswords common(Fuzz::Engine(), Fuzz::DataFolder());
    Fuzz::WriteDataFile(common.filePath(), Fuzz::Bytes(data, size));
    int match = 0;
    common.load(QStringLiteral("Admin-Pass1"), 1, &match);
    common.changePasswords();
    Fuzz::ClearMessages();
    return 0;
}
