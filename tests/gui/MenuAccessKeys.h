#pragma once

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QRegularExpression>
#include <QStringList>

// The access keys of menus (the letter after "&"), for the checks of the GUI tests.

// The key that opens the entry, as Qt reads the text ("Alt+K" for "環境設定(&K)..." and for
// "&Keys"); empty when it has none.
inline QString AccessKeyOf(const QString& text)
{
    return QKeySequence::mnemonic(text).toString();
}

// The entry's words without access key, shortcut and trailing dots, so that a context menu's
// entry and the menu bar's entry of one command compare equal: "削除" for "削除(&D)", "Delete" for
// "De&lete", "Back Up" for "&Back Up...\tCtrl+B".
inline QString WithoutAccessKey(const QString& text)
{
    QString words = text.section(QLatin1Char('\t'), 0, 0);
    words.remove(QRegularExpression(QStringLiteral("\\s*\\(&.\\)")));
    words.remove(QLatin1Char('&'));
    words.remove(QRegularExpression(QStringLiteral("(\\.\\.\\.|…)$")));
    return words.trimmed();
}

// What the entries of one menu get wrong: a key that two of them share, and with everyItem an
// entry without a key. Submenus are walked as menus of their own, named `where` > title.
inline QStringList AccessKeyProblems(const QList<QAction*>& actions, const QString& where, bool everyItem)
{
    QStringList problems;
    QHash<QString, QString> owners;
    for (const QAction* action : actions) {
        if (action->isSeparator()) {
            continue;
        }
        const QString key = AccessKeyOf(action->text());
        if (key.isEmpty() && everyItem) {
            problems << where + QStringLiteral(": no access key: ") + action->text();
        } else if (!key.isEmpty() && owners.contains(key)) {
            problems << where +
                            QStringLiteral(": %1 twice: %2, %3").arg(key, owners.value(key), action->text());
        } else if (!key.isEmpty()) {
            owners.insert(key, action->text());
        }
        if (action->menu()) {
            problems << AccessKeyProblems(action->menu()->actions(),
                                          where + QStringLiteral(" > ") + action->text(), everyItem);
        }
    }
    return problems;
}
