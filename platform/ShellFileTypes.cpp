/*
 * Answers extension queries from two sources. The templates folder, listed by templateFiles and
 * matched by extension, drives GetShellNewTemplate and ListNewFileTypes; type names and programs
 * come from the association lookups. Each query returns 0 on success and a failure code when
 * nothing is found, so the caller can fall back.
 */
#include "platform/ShellFileTypes.h"

#include "platform/AppAssociations.h"
#include "platform/Platform.h"
#include "util/ResultCodes.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString withDot(const QString& extension)
{
    // Both txt and .txt become .txt.
    return extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
}

// The template files, in name order. Hidden files and folders are no templates.
QFileInfoList templateFiles()
{
    const QString folder = Platform::instance().SpecialFolderPath(SpecialFolder::Templates);
    // Only readable files are listed, sorted by name; leaving out QDir::Hidden drops hidden ones.
    return QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
}

QString extensionOf(const QFileInfo& file)
{
    const QString name = file.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension is the part from the last dot: a.tar.gz gives .gz, while .bashrc, whose only
    // dot leads the name, gives none.
    return dot <= 0 ? QString() : name.mid(dot);
}

} // namespace

int GetTypeName(const QString& extension, QString* name)
{
    const QString description = TypeDescriptionForExtension(extension);
    // With no description, *name is left untouched.
    if (description.isEmpty()) {
        return Result::Failed;
    }
    *name = description;
    return 0;
}

int GetShellNewTemplate(const QString& extension, ShellNewTemplate* result)
{
    // The first template in name order whose extension matches, ignoring case, wins. An empty
    // template is reported as NullFile, any other by its path.
    const QString wanted = withDot(extension);
    for (const QFileInfo& file : templateFiles()) {
        if (extensionOf(file).compare(wanted, Qt::CaseInsensitive) != 0) {
            continue;
        }
        *result = ShellNewTemplate{};
        if (file.size() == 0) {
            result->kind = QStringLiteral("NullFile");
        } else {
            result->kind = QStringLiteral("FileName");
            result->fileName = file.absoluteFilePath();
        }
        return 0;
    }
    return Result::Failed;
}

QStringList ListNewFileTypes()
{
    QStringList types;
    for (const QFileInfo& file : templateFiles()) {
        const QString extension = extensionOf(file);
        // Names without an extension, .library-ms and extensions already listed in any case are
        // skipped; each extension kept also needs a default program.
        if (extension.isEmpty() ||
            extension.compare(QLatin1String(".library-ms"), Qt::CaseInsensitive) == 0 ||
            types.contains(extension, Qt::CaseInsensitive)) {
            continue;
        }
        ShellNewTemplate found;
        if (GetShellNewTemplate(extension, &found) != 0 || DefaultProgramForExtension(extension).isEmpty()) {
            continue;
        }
        types.append(extension);
        if (types.size() == MaxNewFileTypes) {
            break;
        }
    }
    return types;
}

int GetOpenWithList(const QString& extension, bool offerTextProgram, OpenWithPrograms* programs)
{
    *programs = OpenWithPrograms{};
    QList<ProgramEntry> entries = ProgramsForExtension(extension);
    if (entries.isEmpty() && offerTextProgram) {
        // Only the first .txt program is offered.
        entries = ProgramsForExtension(QStringLiteral(".txt")).mid(0, 1);
    }
    for (const ProgramEntry& entry : entries) {
        // Programs whose file is missing are dropped, which keeps names and paths in step.
        if (QFileInfo(entry.path).isFile()) {
            programs->names.append(entry.displayName);
            programs->paths.append(entry.path);
        }
    }
    return programs->paths.isEmpty() ? -1 : 0;
}
