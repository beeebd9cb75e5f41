#pragma once

#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "operations/open/OpenFiles.h"
#include "platform/Platform.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "store/working/WorkingCopyPaths.h"
#include "support/FakePlatform.h"
#include "support/RecordingMessageService.h"
#include "support/RecordingPromptService.h"
#include "support/TestContainers.h"
#include "support/TestFiles.h"
#include "util/BusyState.h"
#include "util/MessageText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

// An operation runs as in the window, but without one: the store started over a data folder
// and a working folder of a temporary home, a registered folder "vault/secret" that is logged
// in, and recording message and prompt services in place of the dialogs.
class OperationsTest : public ::testing::Test
{
protected:
    static constexpr const char* Password = "Pass-word1";

    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        BusyState::instance().reset();
        platform.setSpecialFolder(SpecialFolder::Data, path(QStringLiteral("home/data")));
        ASSERT_EQ(store.Start(), 0) << shownMessages();
        addLoggedInFolder(root, Password, QStringLiteral("S00001"));
        messages.clear();
    }

    // Registers the folder (made here) with that password and store name, and logs it in.
    void addLoggedInFolder(const QString& folder, const char* password, const QString& storeName)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(store.folders().AddRegisteredFolder(folder, QString(), QLatin1String(password),
                                                      QStringLiteral("0"), storeName, QStringLiteral("0"),
                                                      DriveFixed),
                  0);
        ASSERT_EQ(engine.SetKeySlot(CryptEngine::PasswordToBytes(QLatin1String(password)), folder, QString()),
                  0);
    }

    QString path(const QString& relative) const { return m_home.path() + QLatin1Char('/') + relative; }

    // Encrypts a file of that original name into the folder with the key of `slot` (the
    // folder's own by default) and brings the metadata of a folder of "vault/secret" up to date.
    // Returns the container's path.
    QString encrypt(const QString& folder, const QString& plainName, const QString& slot = QString())
    {
        const QString container = EncryptTestFile(crypt, path(QStringLiteral("plain")), folder, plainName,
                                                  slot.isEmpty() ? root : slot, "secret contents");
        if (folder.startsWith(root)) {
            EXPECT_EQ(store.metadata().SyncFolderMetadata(folder, root), 0) << shownMessages();
        }
        return container;
    }

    // Opens the container without a program, as the window does before it starts one; returns
    // its decrypted copy.
    QString openWithoutProgram(const QString& container)
    {
        OpenFiles::Request request;
        request.path = container;
        request.launch = false;
        EXPECT_EQ(OpenFiles(store).OpenEncryptedFile(request), 0) << shownMessages();
        const QString copy = store.copyPaths().WorkingCopyPathOf(container);
        EXPECT_TRUE(QFileInfo(copy).isFile());
        return copy;
    }

    // Whether a message box began with catalogue message A-`message`.
    bool shown(int message) const
    {
        for (const QString& text : messages.texts()) {
            if (text.startsWith(MsgA(message))) {
                return true;
            }
        }
        return false;
    }

    std::string shownMessages() const
    {
        return messages.texts().join(QStringLiteral("\n--\n")).toStdString();
    }

    // What a container of the folder holds, decrypted into the test's "check" folder.
    QByteArray plainOf(const QString& file)
    {
        const QString target = path(QStringLiteral("check/plain"));
        QFile::remove(target);
        QDir().mkpath(path(QStringLiteral("check")));
        EXPECT_EQ(crypt.DecryptToFile(file, target, root), 0) << shownMessages();
        return ReadTestFile(target);
    }

    // Runs the events until the condition holds or the time is up; whether it holds.
    static bool waitFor(const std::function<bool()>& condition, int milliseconds = 8000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < milliseconds) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        return condition();
    }

    FakePlatform platform;
    RecordingMessageService messages;
    RecordingPromptService prompts;
    CryptEngine engine;
    ContainerCrypt crypt{engine};

private:
    QTemporaryDir m_home;

protected:
    StoreContext store{path(QStringLiteral("home/config")), engine, crypt};
    const QString root = path(QStringLiteral("vault/secret"));
};
