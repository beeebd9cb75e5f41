#pragma once

// Encrypted folders that kbx and the window's own code made, for the tests of kbx on whole
// folders.

#include "cli/KbxFixture.h"
#include "engine/ContainerCrypt.h"
#include "engine/ContainerFormat.h"
#include "engine/CryptEngine.h"
#include "platform/Platform.h"
#include "store/StoreContext.h"
#include "store/catalogue/EngineStartup.h"
#include "store/catalogue/MessageCatalogue.h"
#include "store/datafiles/DataFolder.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "support/RecordingMessageService.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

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

    // A container of format 002 at `container` under Password, made from a file of that name.
    QString strongContainer(const QString& container, const QString& name)
    {
        const QString source = writeFile(QStringLiteral("strong-src/") + name, "strong content");
        const KbxResult run = kbx({QStringLiteral("encrypt"), QStringLiteral("--format"), QStringLiteral("2"),
                                   QStringLiteral("--force"), source, container},
                                  line(Password));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return container;
    }

    // Changes the deciphered header of the container, as only someone with the program's own key
    // can: what a crafted or damaged file holds.
    static void editHeader(const QString& container, const std::function<void(QByteArray& image)>& edit)
    {
        RecordingMessageService messages;
        CryptEngine engine;
        MessageCatalogue catalogue(engine);
        ASSERT_EQ(StartEngine(engine, catalogue), 0);
        QFile::setPermissions(container, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QByteArray bytes = readFile(container);
        QByteArray image = bytes.left(ContainerFormat::HeaderSize);
        ASSERT_EQ(engine.DecipherWithIntrinsicKey(image.data(), image.size()), 0);
        edit(image);
        ASSERT_EQ(engine.EncipherWithIntrinsicKey(image.data(), image.size()), 0);
        bytes.replace(0, image.size(), image);
        QFile out(container);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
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
