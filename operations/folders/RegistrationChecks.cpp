/*
 * Refuses folders that cannot become encrypted folders, and shortens a root for display in the
 * tree. CheckFolderForRegistration runs its checks one after another and stops at the first
 * refusal. The system-folder, program-folder and registered-root checks all go through
 * InPrefixRelation, which relates a folder to everything below it and to everything that holds it.
 * The drive type is written out only when every check passes.
 */
#include "operations/folders/RegistrationChecks.h"

#include "platform/Platform.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

#include <QDir>
#include <QFileInfo>

namespace RegistrationChecks {

namespace {

// Shows the warning and returns -1, so each check can refuse in a single return.
int refuse(const QString& text)
{
    ShowMessage(text, MessageStyle::warning());
    return Result::Failed;
}

// One path lies in the other, or they are the same (case-sensitive, as Linux names are).
bool InPrefixRelation(const QString& a, const QString& b)
{
    // A trailing slash is added before comparing so that a shared name prefix is not a relation:
    // /data/ and /database/ differ within the first six characters, while /home/a/ and /home/a/b/
    // agree on all eight characters of the shorter one.
    const QString left = a.endsWith(QLatin1Char('/')) ? a : a + QLatin1Char('/');
    const QString right = b.endsWith(QLatin1Char('/')) ? b : b + QLatin1Char('/');
    const qsizetype shorter = qMin(left.size(), right.size());
    return QStringView(left).left(shorter) == QStringView(right).left(shorter);
}

bool RelatedToAny(const QString& path, const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (InPrefixRelation(path, folder)) {
            return true;
        }
    }
    return false;
}

} // namespace

QStringList SystemFolders()
{
    // The relation works in both directions, so a folder below /var is refused, and so is any
    // folder that holds one of these.
    return {QStringLiteral("/usr"),  QStringLiteral("/etc"), QStringLiteral("/bin"),
            QStringLiteral("/sbin"), QStringLiteral("/lib"), QStringLiteral("/lib64"),
            QStringLiteral("/boot"), QStringLiteral("/dev"), QStringLiteral("/proc"),
            QStringLiteral("/sys"),  QStringLiteral("/run"), QStringLiteral("/var")};
}

QStringList ProgramFolders()
{
    QStringList folders = {QStringLiteral("/opt")};
    // An installed program lives in PREFIX/bin; a program run from its build folder has no prefix.
    const QString module = QDir::cleanPath(ModuleDirectory());
    if (module.endsWith(QLatin1String("/bin"))) {
        // For /usr/local/bin the prefix is /usr/local; a module folder of /bin gives an empty
        // prefix, which is skipped.
        const QString prefix = module.left(module.size() - 4);
        if (!prefix.isEmpty() && !folders.contains(prefix)) {
            folders.append(prefix);
        }
    }
    return folders;
}

int CheckFolderForRegistration(const QString& path, const RegisteredFolderTable& table, int* driveType)
{
    // The raw path is measured, before it is cleaned.
    if (path.size() >= MaxPathLength) {
        return refuse(MsgA(Msg::RegisterPathTooLongBefore) + QString::number(MaxPathLength) +
                      MsgA(Msg::RegisterPathTooLongAfter));
    }
    int count = 0;
    table.CountRegisteredFolders(&count);
    if (count >= RegisteredFolderTable::MaxFolders) {
        return refuse(MsgA(Msg::RegisterTableFull));
    }
    if (!QDir::isAbsolutePath(path)) {
        return refuse(MsgA(Msg::RegisterNoMount) + path);
    }
    const QString clean = QDir::cleanPath(path);
    MountInfo mount;
    // The filesystem root and any folder that is itself a mount point are refused; when MountOf
    // fails, only the comparison with / remains.
    if (clean == QLatin1String("/") ||
        (Platform::instance().MountOf(clean, &mount) && QDir::cleanPath(mount.mountPoint) == clean)) {
        return refuse(MsgA(Msg::RegisterMountRoot));
    }
    const int type = Platform::instance().DriveTypeOf(clean);
    switch (type) {
    case DriveFixed:
    case DriveRemovable:
    case DriveOptical:
    case DriveRemote:
        break;
    case DriveRamDisk:
        return refuse(MsgA(Msg::RegisterRamDisk));
    default:
        return refuse(MsgA(Msg::RegisterUnsupportedDrive));
    }
    if (RelatedToAny(clean, SystemFolders())) {
        return refuse(MsgA(Msg::RegisterSystemFolder));
    }
    if (RelatedToAny(clean, ProgramFolders())) {
        return refuse(MsgA(Msg::RegisterProgramFolder));
    }
    // Empty slots are skipped. Within the prefix relation, equal lengths mean the same path and
    // the shorter path is the outer folder: with /a/b registered, /a gives
    // Msg::RegisterHoldsRegistered and /a/b/c gives Msg::RegisterInsideRegistered. The first
    // related root decides.
    for (int i = 0; i < RegisteredFolderTable::MaxFolders; ++i) {
        const QString root = table.slot(i).rootPath;
        if (root.isEmpty() || !InPrefixRelation(root, clean)) {
            continue;
        }
        if (root.size() == clean.size()) {
            return refuse(MsgA(Msg::RegisterAlreadyRegistered));
        }
        return refuse(clean.size() < root.size() ? MsgA(Msg::RegisterHoldsRegistered)
                                                 : MsgA(Msg::RegisterInsideRegistered));
    }
    *driveType = type;
    return Result::Ok;
}

QString RootDisplayText(const QString& root)
{
    const QString clean = QDir::cleanPath(root);
    const QFileInfo info(clean);
    const QString parent = info.path();
    MountInfo mount;
    QString mountPoint = QStringLiteral("/");
    // Without a known mount point, the root is treated as lying under /.
    if (Platform::instance().MountOf(clean, &mount) && !mount.mountPoint.isEmpty()) {
        mountPoint = QDir::cleanPath(mount.mountPoint);
    }
    // /media/usb/x under the mount point /media/usb is shown in full, because its parent is the
    // mount point.
    if (parent == mountPoint || parent == QLatin1String("/")) {
        return clean;
    }
    // For /media/usb/a/b/c under /media/usb this gives /media/usb/.../c; under the mount point /
    // the head is the first component, so /home/u/docs becomes /home/.../docs.
    QString head = mountPoint;
    if (mountPoint == QLatin1String("/")) {
        head = QLatin1Char('/') + clean.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
    }
    // /home/docs has the parent /home, which equals its head, so there is nothing to shorten.
    if (head == parent) {
        return clean; // nothing would be left out
    }
    return head + QStringLiteral("/.../") + info.fileName();
}

} // namespace RegistrationChecks
