#pragma once

#include "util/LanguageText.h" // Tr(english, japanese)

// The language of kbx's own texts (help, prompts, refusals, reports): the language in use
// (util/DisplayLanguage.h), Japanese or English. The catalogue messages the engine, store and
// operations show follow the same language. Data for scripts (the fields of `kbx info`, the keys
// and values of --json) does not change with the locale.

bool JapaneseTexts();
