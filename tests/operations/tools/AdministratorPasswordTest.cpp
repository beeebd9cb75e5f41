/*
 * Tests the administrator password and the change-password list it guards, both kept in one common
 * data file in the store's data folder. Prompts and message answers are scripted ahead and
 * consumed in order by ManageAdministratorPassword and ManageChangePasswords. reload reads the
 * file through a fresh TakeOutPasswords to show what was really saved. The tests follow
 * registration, change and deletion, check that each refusal leaves the file byte for byte as it
 * was, that the list opens only with the administrator password, and which format registration and
 * change write.
 */
#include "operations/tools/AdministratorPassword.h"

#include "operations/OperationsFixture.h"
#include "store/datafiles/TakeOutPasswords.h"
#include "util/ResultCodes.h"

#include <optional>

namespace {

// Indices of the administrator actions scripted into prompts.
enum Choice
{
    Register = 0,
    Change = 1,
    Delete = 2,
};

// The password every test registers.
const QString Admin = QStringLiteral("Admin-Pass1");

class AdministratorPasswordTest : public OperationsTest
{
protected:
    // The common data as a later start of the program reads it: a new object, from the file alone.
    struct Reloaded
    {
        // Starts as Failed so a result that was never read is not taken as success.
        int result = Result::Failed;
        int match = 0;
        bool strong = false;
        QString hint;
        QList<ChangePassword> list;
    };
    // Mode defaults to 1. With mode 0, a wrong or empty password still loads, with match 0, and
    // the empty one still yields the list.
    Reloaded reload(const QString& password, int mode = 1)
    {
        Reloaded data;
        // A new object on each call, so nothing held by the code under test carries over.
        TakeOutPasswords common(engine, store.dataFolder());
        data.result = common.load(password, mode, &data.match);
        data.strong = common.strongFormat();
        data.hint = common.administratorHint();
        data.list = common.changePasswords();
        return data;
    }

    // Registers Admin with the hint "いつもの", which the tests later read back.
    void registerAdministrator()
    {
        prompts.scriptAdministratorActions({Register});
        prompts.scriptNewPasswords({{Admin, QStringLiteral("いつもの")}});
        ASSERT_EQ(ManageAdministratorPassword(store), Result::Ok) << shownMessages();
    }

    // The change-password list as the dialog keeps it: read and written with the password given.
    void editListTo(const QList<ChangePassword>& entries)
    {
        // Acts as the list dialog: loads with the given administrator password, sets the entries
        // and saves under the same password. Any nonzero step gives Failed.
        prompts.setChangePasswordEditor([this, entries](const QString& adminPassword) {
            TakeOutPasswords common(engine, store.dataFolder());
            int match = 0;
            if (common.load(adminPassword, 1, &match) != 0 || common.setChangePasswords(entries) != 0) {
                return Result::Failed;
            }
            return common.save(adminPassword);
        });
    }

    QString commonFile() const { return store.dataFolder() + QStringLiteral("/kbxcl_common1.dat"); }
};

} // namespace

TEST_F(AdministratorPasswordTest, RegisteredChangedAndDeletedPasswordIsWhatTheFileHolds)
{
    registerAdministrator();
    // The first prompt asks for a new password because none is registered yet.
    EXPECT_EQ(prompts.asked().first(), QStringLiteral("administrator: new"));
    Reloaded data = reload(Admin);
    ASSERT_EQ(data.result, 0) << shownMessages();
    // Match is 1 when the password given is the registered one.
    EXPECT_EQ(data.match, 1);
    EXPECT_EQ(data.hint, QStringLiteral("いつもの"));

    const QList<ChangePassword> list = {
        {QStringLiteral("取引先A"), QStringLiteral("Change-pw1"), QStringLiteral("社名")},
        {QStringLiteral("家族"), QStringLiteral("Family-pw2"), QString()}};
    editListTo(list);
    prompts.scriptPasswords({Admin});
    // Asks for the scripted Admin password and then runs the editor above.
    ASSERT_EQ(ManageChangePasswords(store), Result::Ok) << shownMessages();

    // A change keeps the change passwords, readable under the new password only.
    prompts.scriptAdministratorActions({Change});
    prompts.scriptPasswords({Admin});
    prompts.scriptNewPasswords({{QStringLiteral("Admin-Pass2"), QStringLiteral("新しいヒント")}});
    ASSERT_EQ(ManageAdministratorPassword(store), Result::Ok) << shownMessages();
    // After the change, the old password no longer matches.
    EXPECT_EQ(reload(Admin, 0).match, 0);
    data = reload(QStringLiteral("Admin-Pass2"));
    ASSERT_EQ(data.result, 0) << shownMessages();
    EXPECT_EQ(data.hint, QStringLiteral("新しいヒント"));
    EXPECT_EQ(data.list, list);

    // Deleting takes the change passwords with it; afterwards only registering is offered.
    messages.clear();
    // Yes confirms the deletion, which shows two messages. The scripted Register is consumed by
    // the next call, which is cancelled because no new password is scripted.
    messages.script({MsgButton::Yes});
    prompts.scriptAdministratorActions({Delete, Register});
    ASSERT_EQ(ManageAdministratorPassword(store), Result::Ok) << shownMessages();
    EXPECT_EQ(messages.texts(), (QStringList{MsgA(207), MsgA(208)}));
    EXPECT_FALSE(QFile::exists(commonFile()));
    EXPECT_EQ(ManageAdministratorPassword(store), Result::Cancelled) << "no new password scripted";
    EXPECT_EQ(prompts.asked().last(), QStringLiteral("new password: "));
    EXPECT_FALSE(QFile::exists(commonFile())) << "a cancelled registration leaves no file";
}

TEST_F(AdministratorPasswordTest, RefusalsLeaveTheFileAsItWas)
{
    registerAdministrator();
    // Every refusal below must leave exactly these bytes.
    const QByteArray before = ReadTestFile(commonFile());
    // Each case gives scripted actions, passwords and answers, and expects a result and the first
    // message shown.
    const struct
    {
        const char* name;
        QList<int> actions;
        QStringList passwords;
        QList<MsgButton> answers;
        int result;
        int message; // the first message shown; 0: none
    } cases[] = {
        {"change: entry that cannot be a password", {Change}, {QString()}, {}, Result::Failed, 204},
        {"change: wrong administrator password",
         {Change},
         {QStringLiteral("Wrong-pass1")},
         {},
         Result::Failed,
         561},
        {"change: password dialog cancelled", {Change}, {}, {}, Result::Cancelled, 0},
        {"delete answered no", {Delete}, {}, {MsgButton::No}, Result::Cancelled, 207},
        {"nothing chosen", {}, {}, {}, Result::Cancelled, 0},
    };
    // Scripts are reset for every case, so leftovers from one case cannot feed the next.
    for (const auto& c : cases) {
        messages.clear();
        messages.script(c.answers);
        prompts.scriptAdministratorActions(c.actions);
        prompts.scriptPasswords(c.passwords);
        EXPECT_EQ(ManageAdministratorPassword(store), c.result) << c.name;
        if (c.message == 0) {
            EXPECT_TRUE(messages.texts().isEmpty()) << c.name << shownMessages();
        } else {
            // Compared by prefix, since the message may carry more text after its start.
            EXPECT_TRUE(!messages.texts().isEmpty() && messages.texts().first().startsWith(MsgA(c.message)))
                << c.name << shownMessages();
        }
        EXPECT_EQ(ReadTestFile(commonFile()), before) << c.name;
    }
}

TEST_F(AdministratorPasswordTest, ChangePasswordListOpensOnlyWithTheAdministratorPassword)
{
    // Counts editor runs; only the case with the administrator password reaches it, so it ends at
    // 1.
    int opened = 0;
    prompts.setChangePasswordEditor([&opened](const QString&) {
        ++opened;
        return Result::Ok;
    });
    // With nothing registered, the call fails with one message and asks for no password.
    EXPECT_EQ(ManageChangePasswords(store), Result::Failed);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(191)});
    EXPECT_TRUE(prompts.asked().isEmpty()) << "no password is asked for without one registered";

    registerAdministrator();
    const struct
    {
        const char* name;
        QStringList passwords;
        int result;
        int message;
    } cases[] = {
        {"invalid entry", {QString()}, Result::Failed, 192},
        {"wrong password", {QStringLiteral("Wrong-pass1")}, Result::Failed, 561},
        {"cancelled", {}, Result::Cancelled, 0},
        {"administrator password", {Admin}, Result::Ok, 0},
    };
    for (const auto& c : cases) {
        messages.clear();
        prompts.scriptPasswords(c.passwords);
        EXPECT_EQ(ManageChangePasswords(store), c.result) << c.name;
        // A message is shown exactly when the case expects one.
        EXPECT_EQ(messages.texts().isEmpty(), c.message == 0) << c.name << shownMessages();
        if (c.message != 0 && !messages.texts().isEmpty()) {
            EXPECT_TRUE(messages.texts().first().startsWith(MsgA(c.message))) << c.name;
        }
    }
    EXPECT_EQ(opened, 1);
}

// Registering offers the strong format as the settings have it for new folders and writes what
// the user chose.
TEST_F(AdministratorPasswordTest, RegistrationWritesTheChosenFormat)
{
    // The setting for new folders sets the offered tick, and the user's choice, when given,
    // overrides it.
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed so each case registers from nothing.
        QFile::remove(commonFile());
        store.settings().newFoldersInStrongFormat = c.setting;
        prompts.scriptStrongFormat(c.choice);
        registerAdministrator();
        // The last offer's first value is true in every case; its second follows the setting.
        EXPECT_EQ(prompts.offeredStrongFormat().constLast(), (QPair<bool, bool>{true, c.setting == 1}));
        const Reloaded data = reload(Admin);
        ASSERT_EQ(data.result, 0) << shownMessages();
        EXPECT_EQ(data.match, 1);
        EXPECT_EQ(data.strong, c.strong);
        EXPECT_EQ(data.hint, QStringLiteral("いつもの"));
        // A password never registered does not match.
        EXPECT_EQ(reload(QStringLiteral("Admin-Pass2"), 0).match, 0);
    }
}

// A change offers the format the record has, so a strong record stays strong unless the user
// unticks it and a compatible one can be moved to the strong format; the change passwords,
// edited under the old password, survive every step and still read without any password.
TEST_F(AdministratorPasswordTest, ChangeOffersTheRecordsFormatAndKeepsTheList)
{
    const QList<ChangePassword> list = {
        {QStringLiteral("取引先A"), QStringLiteral("Change-pw1"), QStringLiteral("社名")}};
    const struct
    {
        const char* name;
        bool from;
        std::optional<bool> choice;
        bool strong;
    } cases[] = {
        {"compatible left as offered", false, std::nullopt, false},
        {"compatible moved to the strong format", false, true, true},
        {"strong left as offered", true, std::nullopt, true},
        {"strong unticked by the user", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(commonFile());
        store.settings().newFoldersInStrongFormat = 0;
        // Scripting the tick fixes the record's starting format whatever the new-folder setting
        // says.
        prompts.scriptStrongFormat(c.from);
        registerAdministrator();
        editListTo(list);
        prompts.scriptPasswords({Admin});
        ASSERT_EQ(ManageChangePasswords(store), Result::Ok) << shownMessages();
        // Saving the list keeps the record's format.
        ASSERT_EQ(reload(Admin).strong, c.from) << "the list's save keeps the format";

        prompts.scriptStrongFormat(c.choice);
        prompts.scriptAdministratorActions({Change});
        prompts.scriptPasswords({Admin});
        prompts.scriptNewPasswords({{QStringLiteral("Admin-Pass2"), QStringLiteral("新しいヒント")}});
        ASSERT_EQ(ManageAdministratorPassword(store), Result::Ok) << shownMessages();
        // The change offers the record's current format, not the setting's.
        EXPECT_EQ(prompts.offeredStrongFormat().constLast(), (QPair<bool, bool>{true, c.from}));

        const Reloaded data = reload(QStringLiteral("Admin-Pass2"));
        ASSERT_EQ(data.result, 0) << shownMessages();
        EXPECT_EQ(data.match, 1);
        EXPECT_EQ(data.strong, c.strong);
        EXPECT_EQ(data.hint, QStringLiteral("新しいヒント"));
        EXPECT_EQ(data.list, list);
        EXPECT_EQ(reload(Admin, 0).match, 0);
        // An empty password with mode 0 still loads and yields the list, with no match.
        const Reloaded reader = reload(QString(), 0);
        EXPECT_EQ(reader.result, 0);
        EXPECT_EQ(reader.match, 0);
        EXPECT_EQ(reader.list, list);
    }
}
