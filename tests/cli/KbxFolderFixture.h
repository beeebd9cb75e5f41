#pragma once

// Encrypted folders that kbx and the window's own code made, for the tests of kbx on whole
// folders.

#include "cli/KbxFixture.h"
#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "platform/Platform.h"
#include "store/StoreContext.h"
#include "store/datafiles/DataFolder.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "support/RecordingMessageService.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

inline QJsonObject parseJson(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document.object();
}

// The window's store on the fixture's configuration, data and runtime folders (see
// useWindowFolders), made by the window's own code: folders registered through it are the ones
// kbx finds.
struct WindowStore
{
    WindowStore()
        : dataFolderMade(CreateDataFolder(DataFolderPath()) == 0), store(DataFolderPath(), engine, crypt)
    {
    }

    // Registers the folder under Password with the hint 猫の名前, read-only when asked.
    int add(const QString& folder, bool readOnly = false)
    {
        return store.folders().AddRegisteredFolder(
            folder, QStringLiteral("猫の名前"), QLatin1String(Password),
            readOnly ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("S0000%1").arg(++registered),
            QStringLiteral("0"), DriveFixed);
    }

    RecordingMessageService messages;
    CryptEngine engine;
    ContainerCrypt crypt{engine};
    bool dataFolderMade;
    StoreContext store;
    int registered = 0;
};

class KbxFolderTest : public KbxTest
{
protected:
    // This process finds the window's data and lock where the child kbx does.
    void useWindowFolders()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("xdg-config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("xdg-data"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder()));
    }

    // A tree of plain files: nested, empty, larger than a body chunk, a Japanese name.
    QString makeTree()
    {
        writeFile(QStringLiteral("tree/memo.txt"), "a memo");
        writeFile(QStringLiteral("tree/empty"), QByteArray());
        writeFile(QStringLiteral("tree/sub/data.bin"), pseudoRandomBytes(300001, 4));
        writeFile(QStringLiteral("tree/sub/日本語の名前.txt"), "にほんご");
        setModified(path(QStringLiteral("tree/memo.txt")),
                    QDateTime::fromString(QStringLiteral("2020-01-02T03:04:05Z"), Qt::ISODate));
        return path(QStringLiteral("tree"));
    }

    // The vault filled from the tree: memo.txt and empty at the top, sub/ below.
    QString makeVault()
    {
        const QString tree = makeTree();
        const QString vault = makeFolder(QStringLiteral("vault"));
        const KbxResult run =
            kbx({QStringLiteral("add"), QStringLiteral("-r"), vault, tree + QStringLiteral("/memo.txt"),
                 tree + QStringLiteral("/empty"), tree + QStringLiteral("/sub")},
                line(Password));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return vault;
    }

    // The stored file of the vault that holds the original name.
    QString containerOf(const QString& folder, const QString& name)
    {
        const KbxResult run = kbx({QStringLiteral("ls"), QStringLiteral("--json"), folder}, line(Password));
        for (const QJsonValue& value : parseJson(run.out).value(QStringLiteral("entries")).toArray()) {
            if (value[QStringLiteral("name")].toString() == name) {
                return folder + QLatin1Char('/') + value[QStringLiteral("stored")].toString();
            }
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
        return QString();
    }
};
