#pragma once

#include "util/DisplayLanguage.h"

#include <QString>

// Where the manual's first page is. The manual is looked for beside the program in a build
// folder ("manual/"), then in the documentation folder of the prefix the program is installed
// under ("../share/doc/kurabox/manual/" from its bin folder), and the first folder that holds a
// page in `language` or in Japanese is used. The English page is "en/index.html" there, the
// Japanese one "index.html"; English falls back to the Japanese page of that folder when the
// folder has no English one. Empty when neither folder holds a page.
// programFolder: the folder of the running program.
QString ManualPath(const QString& programFolder, TextLanguage language);
