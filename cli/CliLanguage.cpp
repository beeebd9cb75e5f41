#include "cli/CliLanguage.h"

#include "util/DisplayLanguage.h"

bool JapaneseTexts()
{
    return JapaneseInUse();
}

QString Tr(const char* english, const char* japanese)
{
    return QString::fromUtf8(JapaneseTexts() ? japanese : english);
}
