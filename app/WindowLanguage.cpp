/*
 * Installs the translations for the language in use: Qt's Japanese catalogue when Japanese is in
 * use, otherwise the program's own English translation from the resources.
 */
#include "app/WindowLanguage.h"

#include "app/QtJapanese.h"
#include "util/DisplayLanguage.h"

#include <QCoreApplication>
#include <QTranslator>

void InstallWindowTranslations(QCoreApplication& application)
{
    if (JapaneseInUse()) {
        InstallQtJapanese(application);
    } else {
        InstallWindowEnglish(application);
    }
}

QTranslator* InstallWindowEnglish(QCoreApplication& application)
{
    auto* translator = new QTranslator(&application);
    // The translator has the application as its parent, so one that loads and installs stays owned
    // by it. One that fails either step is deleted here and nullptr is returned.
    if (!translator->load(QStringLiteral(":/kurabox/kurabox_en.qm")) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}
