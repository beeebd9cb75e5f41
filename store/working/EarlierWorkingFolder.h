#pragma once

#include <QString>

// Earlier versions kept the default working folder on a disk (DiskWorkingFolder). With the
// default location chosen, this is where the working folder stands for one run: while any store
// folder in the disk folder holds a decrypted copy, the run stays there, so that the leftover
// notice names them and the user writes them back; once none remains, what else is left there
// (metadata, staging and scratch areas) is wiped and `defaultFolder` is used. Every store folder
// counts, registered or not: the registered-folder table answers for the working folder in use,
// not for the disk folder.
QString WorkingFolderForThisRun(const QString& defaultFolder);
