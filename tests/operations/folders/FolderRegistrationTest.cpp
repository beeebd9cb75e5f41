/*
 * Tests registering and unregistering encrypted folders through FolderRegistration, and logging in
 * and out through FolderLogin, against the store's table of registered folders. Each call's
 * dialogs are scripted first: new passwords with hints, yes/no message answers, the strong-format
 * choice and list confirmations. The tests then check the table, the engine's key slots and the
 * files on disk. Refusals are recognised by the message number their text starts with. The strong
 * format's parameters are followed from registration through the stored record and login into the
 * header of newly written files.
 */
#include "operations/folders/FolderRegistration.h"

#include "engine/StrongFormat.h"
#include "operations/OperationsFixture.h"
#include "operations/folders/FolderLogin.h"
#include "operations/folders/RegistrationChecks.h"
#include "store/checks/ContainerChecks.h"
#include "store/datafiles/CheckBlock.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/working/WorkingAreaNames.h"
#include "util/MessageText.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

class FolderRegistrationTest : public OperationsTest
{
protected:
    // The temporary home counts as a fixed disk wherever the machine keeps /tmp.
    void SetUp() override
    {
        OperationsTest::SetUp();
        platform.addVolume(path(QString()), QStringLiteral("ext4"), DriveFixed);
    }

    static constexpr const char* OtherPassword = "Other-pass9";

    // A folder beside the registered one, made on disk.
    QString folder(const QString& name)
    {
        // Folders are made under "other", beside the fixture's registered root rather than inside
        // it, so the parent and inside refusals do not fire for them.
        const QString made = path(QStringLiteral("other/") + name);
        EXPECT_TRUE(QDir().mkpath(made));
        return made;
    }

    bool isRegistered(const QString& candidate) { return store.folders().IsRegistered(candidate); }

    QString hintOf(const QString& container)
    {
        QString hint;
        QString error;
        // A read failure fails the test and returns an empty hint.
        EXPECT_EQ(store.checks().ReadHintOfFile(container, &hint, &error), 0);
        return hint;
    }

    FolderRegistration registration{store};
};

} // namespace

TEST_F(FolderRegistrationTest, EmptyFolderIsRegisteredWithTheWriteTestLeavingNothingBehind)
{
    const QString empty = folder(QStringLiteral("empty"));
    prompts.scriptNewPasswords({{QStringLiteral("New-pass12"), QStringLiteral("いつもの")}});

    FolderRegistration::Outcome outcome;
    ASSERT_EQ(registration.RegisterFolder(empty, &outcome), 0) << shownMessages();

    EXPECT_EQ(outcome.root, empty);
    EXPECT_EQ(outcome.password, QStringLiteral("New-pass12"));
    EXPECT_TRUE(isRegistered(empty));
    // Hidden and System are included so that even a dot file left by the write test would make the
    // folder non-empty.
    EXPECT_TRUE(QDir(empty).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        << "the test file stayed";
    // An empty folder has no hint to offer, so the dialog is offered exactly one empty hint.
    EXPECT_EQ(prompts.offeredHints(), QStringList{QString()});
    int match = 0;
    // A return of 0 means the check ran; the result comes separately through match, 1 for the
    // right password.
    ASSERT_EQ(store.folders().VerifyFolderPassword(empty, QStringLiteral("New-pass12"), &match), 0);
    EXPECT_EQ(match, 1);
    QString hint;
    ASSERT_EQ(store.folders().GetFolderHint(empty, &hint), 0);
    // The hint is compared trimmed, so padding stored around it does not matter.
    EXPECT_EQ(hint.trimmed(), QStringLiteral("いつもの"));
}

// Files of either format: the hint of the new format is sealed, and the password that was just
// checked against the files seals it again.
TEST_F(FolderRegistrationTest, FolderOfTheSamePasswordOffersItsHintAndReplacesHintsWhenAsked)
{
    // Format 1 and then format 2 are tried, in the fresh folders full1 and full2. The temporary
    // key holds the fixture's password with an old hint, so registration finds the files to be of
    // the same password.
    for (const int format : {1, 2}) {
        SCOPED_TRACE(format);
        const QString full = folder(QStringLiteral("full%1").arg(format));
        ASSERT_FALSE(engine.SetTemporaryKey(QLatin1String(Password), QStringLiteral("古いヒント")).isEmpty());
        // Files of the new format: the folder is registered in it again and keeps their salt.
        const StrongKey::Params filesParams = StrongKey::NewParams();
        if (format == 2) {
            engine.SetStrongWriting(CryptEngine::TemporarySlotName, filesParams);
        }
        prompts.scriptStrongFormat(format == 2);
        const QString first = encrypt(full, QStringLiteral("a.txt"), CryptEngine::TemporarySlotName);
        const QString second = encrypt(full, QStringLiteral("b.txt"), CryptEngine::TemporarySlotName);
        ASSERT_EQ(hintOf(first), QStringLiteral("古いヒント"));
        // Yes to "already holds files", yes to replacing the hints.
        messages.clear();
        messages.script({MsgButton::Yes, MsgButton::Yes});
        prompts.scriptNewPasswords({{QLatin1String(Password), QStringLiteral("新しいヒント")}});

        FolderRegistration::Outcome outcome;
        ASSERT_EQ(registration.RegisterFolder(full, &outcome), 0) << shownMessages();

        // The dialog is offered the hint read from the files, not an empty one.
        EXPECT_EQ(prompts.offeredHints().constLast(), QStringLiteral("古いヒント"));
        EXPECT_TRUE(isRegistered(full));
        // Both containers carry the new hint and keep their format and original names.
        for (const QString& container : {first, second}) {
            EXPECT_EQ(hintOf(container), QStringLiteral("新しいヒント"));
            ContainerInfo info;
            ASSERT_EQ(crypt.ReadContainerInfo(container, &info, CryptEngine::TemporarySlotName, true), 0);
            EXPECT_EQ(info.formatVersion, format);
            EXPECT_EQ(info.plainName, QFileInfo(container == first ? "a.txt" : "b.txt").fileName());
        }
        // For both formats, messages 264 and 266 must appear and 265 must not.
        EXPECT_TRUE(shown(264));
        EXPECT_TRUE(shown(266));
        EXPECT_FALSE(shown(265)) << shownMessages();
        EXPECT_EQ(QDir(full).entryList(QDir::Files).size(), 2);
        // Format 2 files make the folder strong with exactly the files' params; format 1 files
        // leave it without strong params.
        EXPECT_EQ(store.folders().StrongParamsOf(full),
                  format == 2 ? std::optional<StrongKey::Params>(filesParams) : std::nullopt);
    }
    // The strong-format script is reset so later tests get the default choice.
    prompts.scriptStrongFormat(std::nullopt);
}

TEST_F(FolderRegistrationTest, ContainersOfAnotherPasswordAskAndSendTheUserBackToTheDialog)
{
    const QString full = folder(QStringLiteral("foreign"));
    ASSERT_FALSE(engine.SetTemporaryKey(QLatin1String(OtherPassword), QString()).isEmpty());
    const QString container = encrypt(full, QStringLiteral("a.txt"), CryptEngine::TemporarySlotName);
    const QByteArray before = ReadTestFile(container);
    // Yes to "already holds files", then No to A-254 after the first password: the dialog again;
    // the second try is the folder's own password.
    messages.script({MsgButton::Yes, MsgButton::No, MsgButton::No});
    prompts.scriptNewPasswords(
        {{QLatin1String(Password), QString()}, {QLatin1String(OtherPassword), QString()}});

    FolderRegistration::Outcome outcome;
    ASSERT_EQ(registration.RegisterFolder(full, &outcome), 0) << shownMessages();

    // Two dialogs appear: the fixture's password does not open the file, and the file's own
    // password does.
    EXPECT_EQ(prompts.asked().count(QStringLiteral("new password: ") + full), 2);
    EXPECT_TRUE(shown(254));
    EXPECT_EQ(outcome.password, QLatin1String(OtherPassword));
    EXPECT_EQ(ReadTestFile(container), before) << "declining the hint replacement changes no file";
}

TEST_F(FolderRegistrationTest, TwelfthRefusedPasswordEndsTheRegistration)
{
    const QString full = folder(QStringLiteral("foreign"));
    ASSERT_FALSE(engine.SetTemporaryKey(QLatin1String(OtherPassword), QString()).isEmpty());
    encrypt(full, QStringLiteral("a.txt"), CryptEngine::TemporarySlotName);
    QList<MsgButton> answers = {MsgButton::Yes};
    QList<QPair<QString, QString>> passwords;
    // Thirteen refusals are scripted, one more than the limit, so the test shows that the twelfth
    // ends the run rather than the script running out.
    for (int i = 0; i < 13; ++i) {
        answers.append(MsgButton::No);
        passwords.append({QLatin1String(Password), QString()});
    }
    messages.script(answers);
    prompts.scriptNewPasswords(passwords);

    FolderRegistration::Outcome outcome;
    EXPECT_EQ(registration.RegisterFolder(full, &outcome), -1);

    // Exactly 12 dialogs appear, the thirteenth password is never asked, and nothing is
    // registered.
    EXPECT_EQ(prompts.asked().count(QStringLiteral("new password: ") + full), 12);
    EXPECT_FALSE(isRegistered(full));
}

TEST_F(FolderRegistrationTest, RefusalsShowTheirMessageAndRegisterNothing)
{
    const QString base = path(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(base));
    // A path of exactly 119 characters passes the length check; 120 do not.
    const QString long119 = base + QLatin1Char('/') + QString(119 - base.size() - 1, QLatin1Char('x'));
    const QString long120 = long119 + QLatin1Char('y');
    ASSERT_EQ(long119.size(), 119);
    ASSERT_TRUE(QDir().mkpath(long119));
    ASSERT_TRUE(QDir().mkpath(long120));
    const QString mounted = folder(QStringLiteral("stick"));
    // A volume declared at this folder makes it a mount point, which is refused with the same
    // message as the file-system root.
    platform.addVolume(mounted, QStringLiteral("ext4"), DriveFixed);
    // A folder on a RAM disk, whatever this machine has mounted where (the real kind of a tmpfs
    // mount is the platform's own test).
    const QString ramDisk = folder(QStringLiteral("ram"));
    platform.addVolume(ramDisk, QStringLiteral("tmpfs"), DriveRamDisk);
    const QString onRamDisk = ramDisk + QStringLiteral("/notes");
    ASSERT_TRUE(QDir().mkpath(onRamDisk));

    // Each case must make RegisterFolder return -1 with a first message that starts with the given
    // text.
    const struct
    {
        const char* name;
        QString path;
        int message;
    } cases[] = {
        {"120 characters", long120, 222},
        {"relative path", QStringLiteral("relative/folder"), 225},
        {"mount point", mounted, 226},
        {"file-system root", QStringLiteral("/"), 226},
        {"RAM disk", onRamDisk, 227},
        {"system folder", QStringLiteral("/usr/share/doc"), 229},
        {"program folder", QStringLiteral("/opt/anything"), 230},
        {"same folder", root, 231},
        {"parent of a registered folder", path(QStringLiteral("vault")), 232},
        {"inside a registered folder", root + QStringLiteral("/sub"), 233},
    };
    for (const auto& c : cases) {
        messages.clear();
        prompts.scriptNewPasswords({{QStringLiteral("New-pass12"), QString()}});
        FolderRegistration::Outcome outcome;
        EXPECT_EQ(registration.RegisterFolder(c.path, &outcome), -1) << c.name;
        ASSERT_FALSE(messages.texts().isEmpty()) << c.name;
        EXPECT_TRUE(messages.texts().first().startsWith(MsgA(c.message)))
            << c.name << ": " << shownMessages();
    }
    int count = 0;
    store.folders().CountRegisteredFolders(&count);
    EXPECT_EQ(count, 1) << "only the folder of the fixture";

    // 119 characters go through.
    messages.clear();
    prompts.scriptNewPasswords({{QStringLiteral("New-pass12"), QString()}});
    FolderRegistration::Outcome outcome;
    // The 119-character path passes every check and is registered.
    EXPECT_EQ(registration.RegisterFolder(long119, &outcome), 0) << shownMessages();
}

TEST_F(FolderRegistrationTest, HundredAndFirstFolderIsRefused)
{
    // 99 folders are added straight to the table next to the fixture's own, making 100. arg(i, 5,
    // 10, '0') gives S00001 to S00099, so each code is distinct. One more folder is then refused
    // with message 224.
    for (int i = 1; i < 100; ++i) {
        const QString extra = folder(QStringLiteral("f%1").arg(i));
        ASSERT_EQ(store.folders().AddRegisteredFolder(
                      extra, QString(), QLatin1String(Password), QStringLiteral("0"),
                      QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("0"), DriveFixed),
                  0);
    }
    FolderRegistration::Outcome outcome;
    EXPECT_EQ(registration.RegisterFolder(folder(QStringLiteral("last")), &outcome), -1);
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_EQ(messages.texts().first(), MsgA(224));
}

TEST_F(FolderRegistrationTest, UnregisteringIsRefusedWhileCopiesAreOutAndLeavesTheFolderAlone)
{
    const QString container = encrypt(root, QStringLiteral("a.txt"));
    FolderLogin login(store);
    // A file in the working-copies area of the store folder counts as a copy that is out.
    ASSERT_EQ(login.PrepareWorkingAreas(root), 0) << shownMessages();
    const QString copy = store.folders().StoreFolderOf(root, 0) + QLatin1Char('/') +
                         WorkingArea::WorkingCopies + QStringLiteral("/a.txt");
    WriteTestFile(copy, "plain");

    messages.script({MsgButton::Yes});
    // With a copy out, unregistering is refused even after Yes, with message 237, and the folder
    // stays registered.
    EXPECT_EQ(registration.UnregisterFolder(root), -1);
    EXPECT_TRUE(shown(237)) << shownMessages();
    EXPECT_TRUE(isRegistered(root));

    QFile::remove(copy);
    messages.clear();
    messages.script({MsgButton::Yes});
    ASSERT_EQ(registration.UnregisterFolder(root), 0) << shownMessages();
    EXPECT_FALSE(isRegistered(root));
    EXPECT_TRUE(QFileInfo::exists(container)) << "unregistering never touches the folder";
    EXPECT_FALSE(engine.IsKeySlotSet(root)) << "the key goes with the registration";
}

TEST_F(FolderRegistrationTest, LoginChecksThePasswordAndLogoutForgetsTheKey)
{
    FolderLogin login(store);
    // The fixture's registration is replaced with one holding a hint and no loaded key, so the
    // logins below start logged out.
    engine.ClearKeySlot(root);
    ASSERT_EQ(store.folders().UnregisterFolder(root), 0);
    ASSERT_EQ(store.folders().LoadRegisteredFolders(), 0);
    ASSERT_EQ(store.folders().AddRegisteredFolder(root, QStringLiteral("猫の名前"), QLatin1String(Password),
                                                  QStringLiteral("0"), QStringLiteral("S00001"),
                                                  QStringLiteral("0"), DriveFixed),
              0);

    EXPECT_EQ(login.LoginFolder(root, QStringLiteral("Wrong-pass1")), -1);
    ASSERT_EQ(messages.texts().size(), 1);
    // The wrong-password message is text 164, then the hint, then a fixed closing.
    EXPECT_EQ(messages.texts().first(), MsgA(164) + QStringLiteral("猫の名前 」です。　"));
    EXPECT_FALSE(engine.IsKeySlotSet(root));

    // An empty password is asked for; an entry that cannot be a password is refused at once.
    messages.clear();
    prompts.scriptPasswords({QStringLiteral("short")});
    // An empty password argument opens the password dialog. The entry "short" is refused with
    // message 163, and the key stays unset.
    EXPECT_EQ(login.LoginFolder(root, QString()), -1);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(163)});

    prompts.scriptPasswords({QLatin1String(Password)});
    ASSERT_EQ(login.LoginFolder(root, QString()), 0) << shownMessages();
    EXPECT_TRUE(engine.IsKeySlotSet(root));

    messages.clear();
    messages.script({MsgButton::Yes});
    // With no copies out, logout needs only the Yes. It reports message 259 followed by the root
    // and clears the key.
    ASSERT_EQ(login.LogoutFolder(root, {}), 0) << shownMessages();
    EXPECT_EQ(messages.texts(), QStringList{MsgA(259) + root});
    EXPECT_FALSE(engine.IsKeySlotSet(root));
}

TEST_F(FolderRegistrationTest, LogoutWithCopiesOutWritesThemBackFirstAndRefusesWithoutAWayBack)
{
    FolderLogin login(store);
    ASSERT_EQ(login.PrepareWorkingAreas(root), 0) << shownMessages();
    const QString copy = store.folders().StoreFolderOf(root, 0) + QLatin1Char('/') +
                         WorkingArea::WorkingCopies + QStringLiteral("/a.txt");
    WriteTestFile(copy, "edited");

    // No way to write the copies back yet: the logout is refused and the copy stays.
    prompts.scriptListConfirmations({true});
    // With a copy out and no write-back callback, logout is refused with message 652, and the key
    // and the copy stay.
    EXPECT_EQ(login.LogoutFolder(root, {}), -1);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(652)});
    EXPECT_TRUE(engine.IsKeySlotSet(root));
    EXPECT_TRUE(QFileInfo::exists(copy));

    // Cancelling the confirmation keeps the folder logged in without a word.
    messages.clear();
    EXPECT_EQ(login.LogoutFolder(root, [](const QString&) { return 0; }), -1);
    EXPECT_TRUE(messages.texts().isEmpty());

    prompts.scriptListConfirmations({true});
    // The callback gets the folder's root and returns 0 only if it removed the copy; logout then
    // clears the key.
    ASSERT_EQ(login.LogoutFolder(root,
                                 [&](const QString& folderRoot) {
                                     EXPECT_EQ(folderRoot, root);
                                     return QFile::remove(copy) ? 0 : -1;
                                 }),
              0)
        << shownMessages();
    EXPECT_FALSE(engine.IsKeySlotSet(root));
}

// A path one level below its mount stays whole. A deeper path keeps its head and its last name
// with ".../" between: /mnt/data/work/secret becomes /mnt/data/.../secret, and
// /home/user/work/secret becomes /home/.../secret.
TEST(RootDisplayTextTest, PathsDirectlyUnderTheirMountStandAsTheyAre)
{
    FakePlatform platform;
    platform.addVolume(QStringLiteral("/mnt/data"), QStringLiteral("ext4"), DriveFixed);
    platform.addVolume(QStringLiteral("/"), QStringLiteral("ext4"), DriveFixed);
    EXPECT_EQ(RegistrationChecks::RootDisplayText(QStringLiteral("/mnt/data/secret")),
              QStringLiteral("/mnt/data/secret"));
    EXPECT_EQ(RegistrationChecks::RootDisplayText(QStringLiteral("/mnt/data/work/secret")),
              QStringLiteral("/mnt/data/.../secret"));
    EXPECT_EQ(RegistrationChecks::RootDisplayText(QStringLiteral("/secret")), QStringLiteral("/secret"));
    EXPECT_EQ(RegistrationChecks::RootDisplayText(QStringLiteral("/home/user/work/secret")),
              QStringLiteral("/home/.../secret"));
}

// The strong format chosen for a folder: offered at registration as the settings say, kept in
// the folder's record, checked through its derivation only, and used for the files a login
// writes, with the folder's own salt.
TEST_F(FolderRegistrationTest, StrongFormatChosenForAFolderIsKeptCheckedAndWritten)
{
    const struct
    {
        const char* name;
        int setting;
        std::optional<bool> choice; // unset: the user leaves the box as offered
        bool strong;
    } cases[] = {
        {"offered unticked and left", 0, std::nullopt, false},
        {"offered ticked by the setting and left", 1, std::nullopt, true},
        {"ticked by the user", 0, true, true},
        {"unticked by the user", 1, false, false},
    };
    // Each case registers a fresh folder, f1 to f4, so the strong folder of the second case is
    // other/f2.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString empty = folder(QStringLiteral("f%1").arg(++n));
        store.settings().newFoldersInStrongFormat = c.setting;
        prompts.scriptStrongFormat(c.choice);
        prompts.scriptNewPasswords({{QStringLiteral("New-pass12"), QString()}});
        FolderRegistration::Outcome outcome;
        ASSERT_EQ(registration.RegisterFolder(empty, &outcome), 0) << shownMessages();
        // The second value of the offered pair follows the setting, and the first is true in every
        // case.
        EXPECT_EQ(prompts.offeredStrongFormat().constLast(), (QPair<bool, bool>{true, c.setting == 1}));
        EXPECT_EQ(store.folders().StrongParamsOf(empty).has_value(), c.strong);
    }

    // What a strong folder's record holds survives a reload; its old check block opens to
    // nothing, so no password test costs less than the derivation.
    const QString strong = path(QStringLiteral("other/f2"));
    // Reloading reads the records again, so the params checked below come from the stored record.
    ASSERT_EQ(store.folders().LoadRegisteredFolders(), 0);
    const std::optional<StrongKey::Params> params = store.folders().StrongParamsOf(strong);
    ASSERT_TRUE(params.has_value());
    int match = -1;
    // A wrong password returns 0 with match 0: a mismatch is a result, not an error.
    ASSERT_EQ(store.folders().VerifyFolderPassword(strong, QStringLiteral("Wrong-pass1"), &match), 0);
    EXPECT_EQ(match, 0);
    ASSERT_EQ(store.folders().VerifyFolderPassword(strong, QStringLiteral("New-pass12"), &match), 0);
    EXPECT_EQ(match, 1);
    // Looks up strong's index in the loaded table, or -1 if it is absent.
    const int index = [&] {
        for (int i = 0; i < store.folders().count(); ++i) {
            if (store.folders().slot(i).rootPath == strong) {
                return i;
            }
        }
        return -1;
    }();
    ASSERT_GE(index, 0);
    QByteArray plain;
    // The check block at its layout offset still opens with the password. Its plain text must
    // differ from the block built from MsgB(31).
    ASSERT_EQ(CheckBlock::Open(engine, QStringLiteral("New-pass12"),
                               store.folders().slot(index).record.mid(
                                   RegisteredFolderTable::Layout::CheckBlock, CheckBlock::Size),
                               &plain),
              0);
    EXPECT_NE(plain, CheckBlock::PlainBlock(MsgB(31)));

    FolderLogin login(store);
    ASSERT_EQ(login.LoginFolder(strong, QStringLiteral("New-pass12")), 0) << shownMessages();
    // Login puts the folder's params into the engine as its strong writing setting.
    EXPECT_EQ(engine.StrongWriting(strong), params);
    ContainerInfo info;
    ASSERT_EQ(crypt.ReadContainerInfo(encrypt(strong, QStringLiteral("a.txt"), strong), &info, strong, true),
              0);
    EXPECT_EQ(info.formatVersion, 2);
    StrongFormat::Header header;
    // The new container's header carries exactly the folder's params, salt included.
    ASSERT_TRUE(StrongFormat::ParseHeaderImage(info.header, &header));
    EXPECT_EQ(header.params, *params);
}

// An existing folder turned strong: the same password opens it, and files written after the
// next login are in the strong format.
TEST_F(FolderRegistrationTest, ExistingFolderMadeStrongKeepsItsPassword)
{
    ASSERT_FALSE(store.folders().StrongParamsOf(root).has_value());
    ASSERT_EQ(store.folders().MakeFolderStrong(root, CryptEngine::PasswordToBytes(QLatin1String(Password))),
              0)
        << shownMessages();
    const std::optional<StrongKey::Params> params = store.folders().StrongParamsOf(root);
    ASSERT_TRUE(params.has_value());
    // Calling MakeFolderStrong again on an already strong folder succeeds.
    ASSERT_EQ(store.folders().MakeFolderStrong(root, CryptEngine::PasswordToBytes(QLatin1String(Password))),
              0);
    EXPECT_EQ(store.folders().StrongParamsOf(root), params) << "a strong folder keeps its salt";

    FolderLogin login(store);
    // The wrong password is still refused after the folder is made strong.
    EXPECT_EQ(login.LoginFolder(root, QStringLiteral("Wrong-pass1")), -1);
    ASSERT_EQ(login.LoginFolder(root, QLatin1String(Password)), 0) << shownMessages();
    ContainerInfo info;
    // A file written after this login is in format 2.
    ASSERT_EQ(crypt.ReadContainerInfo(encrypt(root, QStringLiteral("b.txt")), &info, root, true), 0);
    EXPECT_EQ(info.formatVersion, 2);
}
