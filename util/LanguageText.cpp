/*
 * Picks, on each call, the English or Japanese UTF-8 literal for the language in use.
 */
#include "util/LanguageText.h"

#include "util/DisplayLanguage.h"

QString Tr(const char* english, const char* japanese)
{
    return QString::fromUtf8(JapaneseInUse() ? japanese : english);
}
