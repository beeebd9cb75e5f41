#pragma once

#include <QString>

// Texts written in the code rather than in the catalogue, in the language in use
// (util/DisplayLanguage.h). kbx's own texts and the core's few literal texts both go through it.

// `english` or `japanese`, whichever is the language in use; both are UTF-8.
QString Tr(const char* english, const char* japanese);
