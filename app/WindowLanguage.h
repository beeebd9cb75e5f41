#pragma once

class QCoreApplication;
class QTranslator;

// The window's texts in the language in use (util/DisplayLanguage.h). The code holds them in
// Japanese, the translations' source language; English comes from the program's compiled
// translation (res/translations/kurabox_en.ts), and Qt's own texts (standard buttons, choosers)
// are Japanese from Qt's catalogue or Qt's own English.
//
// Installs what the language in use needs on the application, which owns the translators.
// Every program with a window calls it once, after the language is fixed and before any window
// is made.
void InstallWindowTranslations(QCoreApplication& application);

// Installs the program's English translation and returns it, or nullptr when it cannot be
// loaded. The caller may remove and delete it again (the tests do).
QTranslator* InstallWindowEnglish(QCoreApplication& application);
