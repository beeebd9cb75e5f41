#include "app/WindowLanguage.h"
#include "support/FixedLanguage.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

// The window's texts as the code holds them: read from the sources of the window's folders, so
// that a text added without its English, or a Japanese text that bypasses the translation, is
// found even where no test opens the window that shows it.

namespace {

const QStringList WindowFolders = {QStringLiteral("app"), QStringLiteral("dialogs"), QStringLiteral("frame"),
                                   QStringLiteral("views")};

const QRegularExpression
    Japanese(QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));

// One or more adjacent C++ string literals, joined, with the escapes the window's texts use.
QString JoinedLiterals(const QString& code)
{
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QString joined;
    for (const QRegularExpressionMatch& m : literal.globalMatch(code)) {
        QString text = m.captured(1);
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"))
            .replace(QStringLiteral("\\t"), QStringLiteral("\t"))
            .replace(QStringLiteral("\\\""), QStringLiteral("\""))
            .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        joined += text;
    }
    return joined;
}

// "file:line" of an offset into a source file.
QString Where(const QString& path, const QString& code, qsizetype offset)
{
    return path + QLatin1Char(':') + QString::number(code.left(offset).count(QLatin1Char('\n')) + 1);
}

struct SourceText
{
    QString where; // file:line
    const char* context;
    QString source;
    QString comment;
    bool counted = false; // WindowCountText: translated with a count, singular and plural
};

// The window's source files, as (path, contents).
QList<std::pair<QString, QString>> WindowSources()
{
    QList<std::pair<QString, QString>> files;
    for (const QString& folder : WindowFolders) {
        QDirIterator it(QStringLiteral(KURA_SOURCE_DIR "/") + folder,
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly)) {
                files.append({folder + it.filePath().mid(it.filePath().indexOf(folder) + folder.size()),
                              QString::fromUtf8(file.readAll())});
            }
        }
    }
    return files;
}

// Every text the window's code hands to the translation: WindowText("…"[, "which"]),
// WindowCountText("…", n), and the tables' QT_TRANSLATE_NOOP("Window"|"Command", "…") and
// translate("Command", "…").
QList<SourceText> TranslatedTexts()
{
    static const QString literals = QStringLiteral("((?:\\s*\"(?:[^\"\\\\]|\\\\.)*\")+)");
    static const QRegularExpression windowText(QStringLiteral("\\bWindowText\\(") + literals +
                                               QStringLiteral("(?:\\s*,") + literals +
                                               QStringLiteral(")?\\s*\\)"));
    static const QRegularExpression countText(QStringLiteral("\\bWindowCountText\\(") + literals +
                                              QStringLiteral("\\s*,"));
    static const QRegularExpression marked(
        QStringLiteral("(?:QT_TRANSLATE_NOOP|QCoreApplication::translate)\\(\\s*\"(Window|Command)\",") +
        literals + QStringLiteral("\\s*\\)"));
    QList<SourceText> texts;
    for (const auto& [path, code] : WindowSources()) {
        for (const QRegularExpressionMatch& m : windowText.globalMatch(code)) {
            texts.append({Where(path, code, m.capturedStart()), "Window", JoinedLiterals(m.captured(1)),
                          JoinedLiterals(m.captured(2))});
        }
        for (const QRegularExpressionMatch& m : countText.globalMatch(code)) {
            texts.append({Where(path, code, m.capturedStart()), "Window", JoinedLiterals(m.captured(1)),
                          QString(), true});
        }
        for (const QRegularExpressionMatch& m : marked.globalMatch(code)) {
            texts.append({Where(path, code, m.capturedStart()),
                          m.captured(1) == QLatin1String("Window") ? "Window" : "Command",
                          JoinedLiterals(m.captured(2)), QString()});
        }
    }
    return texts;
}

// Japanese string literals of the window's code outside the translation, as "file:line: text":
// the calls through the translation (the window's and the core's) and comments are left out.
QStringList UntranslatedJapaneseLines()
{
    static const QRegularExpression translated(
        QStringLiteral("\\b(?:WindowText|WindowCountText|QT_TRANSLATE_NOOP|translate|tr|Tr)\\((?:\\s*(?:\"(?:"
                       "[^\"\\\\]|\\\\.)*\"|,))+"));
    static const QRegularExpression comment(QStringLiteral("//[^\\n]*"));
    static const QRegularExpression literal(QStringLiteral("\"(?:[^\"\\\\\\n]|\\\\.)*\""));
    // Names the program gives files and folders, a date marker read from a formatted time: never
    // shown as a window text, so never translated. Literals of spaces only measure widths.
    static const QRegularExpression kept(
        QStringLiteral("^\"(?:KBX暗号フォルダー|新規 |日|[\\x{3000} ]*)\"$"));
    QStringList lines;
    for (const auto& [path, code] : WindowSources()) {
        QString left = code;
        for (const QRegularExpression* pattern : {&comment, &translated}) {
            for (const QRegularExpressionMatch& m : pattern->globalMatch(code)) {
                for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i) {
                    if (left.at(i) != QLatin1Char('\n')) {
                        left[i] = QLatin1Char(' ');
                    }
                }
            }
        }
        for (const QRegularExpressionMatch& m : literal.globalMatch(left)) {
            if (m.captured().contains(Japanese) && !m.captured().contains(kept)) {
                const qsizetype line = left.left(m.capturedStart()).count(QLatin1Char('\n')) + 1;
                lines << path + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") +
                             m.captured();
            }
        }
    }
    return lines;
}

class WindowTextsTest : public ::testing::Test
{
};

} // namespace

TEST_F(WindowTextsTest, EveryWindowTextHasItsEnglish)
{
    const QList<SourceText> texts = TranslatedTexts();
    ASSERT_GT(texts.size(), 300); // the sources were found and read
    const FixedLanguage english(TextLanguage::English);
    QTranslator* translator = InstallWindowEnglish(*qApp);
    ASSERT_NE(translator, nullptr);
    QStringList missing;
    for (const SourceText& text : texts) {
        const QByteArray source = text.source.toUtf8();
        const QByteArray comment = text.comment.toUtf8();
        // A counted text needs both its forms; one that is not counted is asked for once.
        for (const int count : text.counted ? QList<int>{1, 2} : QList<int>{-1}) {
            const QString english = QCoreApplication::translate(
                text.context, source.constData(), comment.isEmpty() ? nullptr : comment.constData(), count);
            QString japanese = text.source;
            if (count >= 0) {
                japanese.replace(QStringLiteral("%n"), QString::number(count));
            }
            // The language list names Japanese in Japanese as well, so that it can be found again.
            const bool languageName = text.source == QStringLiteral("日本語");
            if ((english == japanese && text.source.contains(Japanese)) ||
                (english.contains(Japanese) && !languageName) ||
                (count >= 0 && !english.contains(QString::number(count)))) {
                missing << text.where + QStringLiteral(": ") + text.source;
            }
        }
    }
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(missing, QStringList());
}

TEST_F(WindowTextsTest, NoJapaneseTextOfTheWindowBypassesTheTranslation)
{
    EXPECT_EQ(UntranslatedJapaneseLines(), QStringList());
}
