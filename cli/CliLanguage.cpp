/*
 * Ties the language of kbx's own texts to the display language in use.
 */
#include "cli/CliLanguage.h"

#include "util/DisplayLanguage.h"

bool JapaneseTexts()
{
    return JapaneseInUse();
}
