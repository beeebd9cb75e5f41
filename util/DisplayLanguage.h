#pragma once

// The language of every text the user sees, in the window and in kbx: Japanese or English.
//
// The environment decides, as gettext chooses the language of messages: the locale is the first
// of LC_ALL, LC_MESSAGES and LANG that is set and not empty; LANGUAGE (its first entry), when set,
// goes before it unless the locale is the plain "C" or "POSIX". A value that starts with "ja"
// means Japanese; any other value, or none, means English. A
// program may fix the language instead (the window's setting does), before it shows any text.
//
// Data for scripts (the fields of `kbx info`, the keys and values of --json), stored files and
// the names the program gives files never change with the language.

enum class TextLanguage
{
    Japanese,
    English
};

// What the environment asks for, read now.
TextLanguage LanguageOfEnvironment();

// The language in use: the one fixed by SetLanguageInUse, otherwise the environment's (read once,
// on the first call).
TextLanguage LanguageInUse();
bool JapaneseInUse();

// Fixes the language for the rest of the process. Call it at start-up, before any text is shown
// or any catalogue is loaded.
void SetLanguageInUse(TextLanguage language);

// The language a program's setting fixes: 1 Japanese, 2 English; any other value leaves the
// choice to the environment and returns false.
bool LanguageOfSetting(int setting, TextLanguage* language);

// The short code of a language as settings and file names spell it: "ja" or "en".
const char* LanguageCode(TextLanguage language);
