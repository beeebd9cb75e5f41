/*
 * Returns the first manual page that exists, trying each folder in turn and, within a folder, the
 * English page before the Japanese one.
 */
#include "frame/ManualLocation.h"

#include <QDir>
#include <QFileInfo>

QString ManualPath(const QString& programFolder, TextLanguage language)
{
    const QStringList folders = {programFolder + QStringLiteral("/manual"),
                                 programFolder + QStringLiteral("/../share/doc/kurabox/manual")};
    QStringList pages;
    // Only English gets the extra candidate; any other language goes straight to index.html.
    if (language == TextLanguage::English) {
        pages.append(QStringLiteral("/en/index.html"));
    }
    pages.append(QStringLiteral("/index.html"));
    for (const QString& folder : folders) {
        for (const QString& page : pages) {
            if (QFileInfo(folder + page).isFile()) {
                return QDir::cleanPath(folder + page);
            }
        }
    }
    return {};
}
