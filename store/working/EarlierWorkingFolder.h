#pragma once

#include <QString>

class RegisteredFolderTable;

// Earlier versions kept the default working folder on a disk (DiskWorkingFolder). With the
// default location chosen, this is where the working folder stands for one run: while decrypted
// copies of registered folders remain in the disk folder, the run stays there, so that the
// leftover notice names them and the user writes them back; once none remains, what else is
// left there (metadata, staging and scratch areas) is wiped and `defaultFolder` is used.
QString WorkingFolderForThisRun(const RegisteredFolderTable& table, const QString& defaultFolder);
