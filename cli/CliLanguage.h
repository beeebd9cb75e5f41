#pragma once

#include <QString>

// The language of kbx's own texts (help, prompts, refusals, reports): the language in use
// (util/DisplayLanguage.h), Japanese or English. The engine's catalogue messages are Japanese whatever the
// locale. Data for scripts (the fields of `kbx info`, the keys and values of --json) does not
// change with the locale.

bool JapaneseTexts();

// The text in the tool's language; both are UTF-8.
QString Tr(const char* english, const char* japanese);
