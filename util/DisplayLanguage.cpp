/*
 * Decides the display language once per process and keeps it in one atomic integer, so any thread
 * can ask for it. SetLanguageInUse overwrites that integer outright. LanguageInUse fills it from
 * the environment only while nothing is stored yet. The environment test follows the gettext order
 * of variables and looks only at the first two characters for "ja".
 */
#include "util/DisplayLanguage.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// 0: not decided yet; otherwise 1 + the TextLanguage value.
std::atomic<int> g_decided{0};

int encode(TextLanguage language)
{
    // Adding 1 keeps 0 free to mean "not decided".
    return 1 + static_cast<int>(language);
}

} // namespace

TextLanguage LanguageOfEnvironment()
{
    const char* locale = nullptr;
    // The first variable that is set and not empty wins, so an empty LC_ALL does not hide LANG.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    // LANGUAGE is a list ("ja:en") whose first entry counts; like gettext, it is ignored when the
    // locale is the plain C one.
    const char* language = std::getenv("LANGUAGE");
    const bool plainLocale = locale && (std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0);
    // Example: LANGUAGE=ja:en with LANG=C makes the locale "C", so LANGUAGE is skipped and "C"
    // gives English; with LANG=en_US, LANGUAGE decides and gives Japanese.
    const char* decisive = language && *language && !plainLocale ? language : locale;
    return decisive && std::strncmp(decisive, "ja", 2) == 0 ? TextLanguage::Japanese : TextLanguage::English;
}

TextLanguage LanguageInUse()
{
    int decided = g_decided.load();
    if (decided == 0) {
        int expected = 0;
        // compare_exchange keeps any value that SetLanguageInUse or another thread stored
        // meanwhile, and the reload returns whichever value won.
        g_decided.compare_exchange_strong(expected, encode(LanguageOfEnvironment()));
        decided = g_decided.load();
    }
    return static_cast<TextLanguage>(decided - 1);
}

bool JapaneseInUse()
{
    return LanguageInUse() == TextLanguage::Japanese;
}

void SetLanguageInUse(TextLanguage language)
{
    g_decided.store(encode(language));
}

bool LanguageOfSetting(int setting, TextLanguage* language)
{
    // Only 1 and 2 fix a language; a stored 0, for example, returns false and leaves *language
    // untouched.
    if (setting != 1 && setting != 2) {
        return false;
    }
    *language = setting == 1 ? TextLanguage::Japanese : TextLanguage::English;
    return true;
}

const char* LanguageCode(TextLanguage language)
{
    return language == TextLanguage::Japanese ? "ja" : "en";
}
