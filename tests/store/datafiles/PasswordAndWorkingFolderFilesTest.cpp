#include "store/StoreTestFixture.h"
#include "store/datafiles/CheckBlock.h"
#include "store/datafiles/RecordFields.h"
#include "store/datafiles/TakeOutPasswords.h"
#include "store/datafiles/WorkingFolderChoiceFile.h"
#include "util/FileQueries.h"
#include "util/MessageText.h"

#include <QElapsedTimer>
#include <QtEndian>

#include <functional>

namespace {

using Layout1 = TakeOutPasswords::Layout;

class PasswordAndWorkingFolderFilesTest : public StoreTest
{
protected:
    QString common1Path() const { return dataFolder() + QStringLiteral("/kbxcl_common1.dat"); }
    QString common2Path() const { return dataFolder() + QStringLiteral("/kbxcl_common2.dat"); }
    QString defaultWorkingFolder() const { return path(QStringLiteral("local/KBX-c1")); }

    const QList<ChangePassword> list = {
        {QStringLiteral("経理"), QStringLiteral("Keiri#2024"), QStringLiteral("いつもの")},
        {QString(48, QLatin1Char('n')), QStringLiteral("P") + QString(31, QLatin1Char('w')), QString()},
    };

    // An administrator password "Admin-Pass1" with hint "猫の名前" and the list above, its
    // record in the compatible or the strong format.
    void saveCommon1(bool strong = false)
    {
        TakeOutPasswords data(engine, dataFolder());
        int match = -1;
        ASSERT_EQ(data.load(QStringLiteral("Admin-Pass1"), 1, &match), 0);
        EXPECT_EQ(match, 0); // no administrator password yet
        EXPECT_FALSE(data.strongFormat());
        data.setAdministratorHint(QStringLiteral("猫の名前"));
        ASSERT_EQ(data.setChangePasswords(list), 0);
        data.setStrongFormat(strong);
        ASSERT_EQ(data.save(QStringLiteral("Admin-Pass1")), 0);
    }

    // Whether the compatible check of the password opens the administrator's check block.
    bool compatibleCheckOpens(const QByteArray& adminRecord, const QString& password)
    {
        QByteArray plain;
        return CheckBlock::Open(engine, password, adminRecord.mid(Layout1::CheckBlock, CheckBlock::Size),
                                &plain) == 0 &&
               plain == CheckBlock::PlainBlock(MsgB(34));
    }

    // The match of a mode-0 load, -1 when the load fails.
    int matchOf(const QString& password)
    {
        TakeOutPasswords data(engine, dataFolder());
        int match = -1;
        return data.load(password, 0, &match) == 0 ? match : -1;
    }
};

// Fields of the strong check in the administrator's record, as the data files' layout has them.
constexpr qsizetype StrongAlgorithm = Layout1::StrongCheck + 4;
constexpr qsizetype StrongPasses = Layout1::StrongCheck + 6;
constexpr qsizetype StrongMemory = Layout1::StrongCheck + 14;
constexpr qsizetype StrongSalt = Layout1::StrongCheck + 22;
constexpr qsizetype StrongValue = Layout1::StrongCheck + 38;

} // namespace

TEST_F(PasswordAndWorkingFolderFilesTest, AdministratorPasswordAndChangePasswordsRoundTrip)
{
    saveCommon1();

    const QByteArray plain = plainFile(common1Path());
    ASSERT_EQ(plain.size(), 3 * TakeOutPasswords::RecordSize);
    EXPECT_EQ(RecordField::GetText(plain, 0, Layout1::TagChars), QStringLiteral("001             "));
    EXPECT_EQ(RecordField::GetText(plain, Layout1::AdminHint, Layout1::TextChars),
              QStringLiteral("猫の名前"));
    const QByteArray entry = plain.mid(TakeOutPasswords::RecordSize, TakeOutPasswords::RecordSize);
    EXPECT_EQ(RecordField::GetText(entry, 0, Layout1::TagChars), QStringLiteral("002             "));
    EXPECT_EQ(RecordField::GetText(entry, Layout1::Name, Layout1::TextChars),
              QStringLiteral("経理") + QString(46, QLatin1Char(' ')));
    EXPECT_FALSE(entry.mid(Layout1::Password, Layout1::PasswordBytes).contains(QByteArray("K\0e\0i", 5)));
    EXPECT_EQ(entry.mid(Layout1::Hint + Layout1::TextChars * 2), QByteArray(736, 0));

    TakeOutPasswords loaded(engine, dataFolder());
    int match = -1;
    ASSERT_EQ(loaded.load(QStringLiteral("Admin-Pass1"), 1, &match), 0);
    EXPECT_EQ(match, 1);
    EXPECT_TRUE(loaded.isLoaded());
    EXPECT_EQ(loaded.changePasswords(), list);
    EXPECT_EQ(loaded.administratorHint(), QStringLiteral("猫の名前"));
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();

    // A new administrator password re-enciphers the list, which still reads back.
    ASSERT_EQ(loaded.save(QStringLiteral("New-Admin-2")), 0);
    TakeOutPasswords again(engine, dataFolder());
    ASSERT_EQ(again.load(QStringLiteral("New-Admin-2"), 1, &match), 0);
    EXPECT_EQ(match, 1);
    EXPECT_EQ(again.changePasswords(), list);
}

TEST_F(PasswordAndWorkingFolderFilesTest, WrongAdministratorPasswordShowsTheHintAndLoadsNothing)
{
    saveCommon1();
    const QByteArray before = readFile(common1Path());

    TakeOutPasswords data(engine, dataFolder());
    int match = -1;
    EXPECT_EQ(data.load(QStringLiteral("wrong-pass"), 1, &match), -1);
    EXPECT_EQ(match, 0);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(561) + QStringLiteral("猫の名前 」です。")});
    EXPECT_EQ(messages.shown().first().style.icon, MsgIcon::Error);
    EXPECT_FALSE(data.isLoaded());
    EXPECT_TRUE(data.changePasswords().isEmpty());

    // A check in mode 0 only reports the match; the object stays unsaveable either way.
    messages.clear();
    EXPECT_EQ(data.load(QStringLiteral("wrong-pass"), 0, &match), 0);
    EXPECT_EQ(match, 0);
    // The change passwords read the same without the administrator password (the take-out
    // dialog offers them so).
    EXPECT_EQ(data.changePasswords(), list);
    EXPECT_EQ(data.load(QString(), 0, &match), 0);
    EXPECT_EQ(data.changePasswords(), list);
    EXPECT_EQ(data.load(QStringLiteral("Admin-Pass1"), 0, &match), 0);
    EXPECT_EQ(match, 1);
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_EQ(data.save(QStringLiteral("wrong-pass")), -1);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(562)});
    EXPECT_EQ(readFile(common1Path()), before);
}

// Either format checks the administrator password and keeps the list; a strong record leaves
// nothing a compatible check could test a guess against, and a save keeps the record's format.
TEST_F(PasswordAndWorkingFolderFilesTest, AdministratorRecordIsCheckedInTheFormatItHolds)
{
    for (const bool strong : {false, true}) {
        SCOPED_TRACE(strong ? "strong" : "compatible");
        QFile::remove(common1Path());
        saveCommon1(strong);

        const QByteArray admin = plainFile(common1Path()).left(TakeOutPasswords::RecordSize);
        EXPECT_EQ(admin.mid(Layout1::StrongCheck, 4), strong ? QByteArray("KBX2") : QByteArray(4, 0));
        EXPECT_EQ(admin.mid(Layout1::StrongCheck + 54), QByteArray(TakeOutPasswords::RecordSize - 438, 0));
        EXPECT_EQ(RecordField::GetText(admin, Layout1::AdminHint, Layout1::TextChars),
                  QStringLiteral("猫の名前"));
        EXPECT_EQ(compatibleCheckOpens(admin, QStringLiteral("Admin-Pass1")), !strong);

        TakeOutPasswords data(engine, dataFolder());
        int match = -1;
        ASSERT_EQ(data.load(QStringLiteral("Admin-Pass1"), 1, &match), 0);
        EXPECT_EQ(match, 1);
        EXPECT_EQ(data.strongFormat(), strong);
        EXPECT_EQ(data.changePasswords(), list);
        EXPECT_EQ(matchOf(QStringLiteral("Admin-Pass2")), 0);
        EXPECT_EQ(matchOf(QString()), 0);
        EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();

        // A wrong password in mode 1 shows the hint and loads nothing, in either format.
        TakeOutPasswords refused(engine, dataFolder());
        EXPECT_EQ(refused.load(QStringLiteral("Admin-Pass2"), 1, &match), -1);
        EXPECT_EQ(messages.texts(), QStringList{MsgA(561) + QStringLiteral("猫の名前 」です。")});
        messages.clear();

        // A new password is written in the format the record had, the list with it.
        ASSERT_EQ(data.save(QStringLiteral("New-Admin-2")), 0);
        TakeOutPasswords again(engine, dataFolder());
        ASSERT_EQ(again.load(QStringLiteral("New-Admin-2"), 1, &match), 0);
        EXPECT_EQ(again.strongFormat(), strong);
        EXPECT_EQ(again.changePasswords(), list);
        EXPECT_EQ(matchOf(QStringLiteral("Admin-Pass1")), 0);
        EXPECT_EQ(compatibleCheckOpens(plainFile(common1Path()), QStringLiteral("New-Admin-2")), !strong);

        // Each strong save draws its own salt.
        if (strong) {
            EXPECT_NE(plainFile(common1Path()).mid(StrongSalt, 16), admin.mid(StrongSalt, 16));
        }
    }
}

// A record that carries the strong tag is checked by its strong check alone: whatever is
// damaged behind the tag, and a tag that is gone, never let a password in, and the file and the
// list stay as they were.
TEST_F(PasswordAndWorkingFolderFilesTest, DamagedStrongCheckNeverMatchesAndLosesNothing)
{
    saveCommon1(true);
    const QByteArray good = plainFile(common1Path());
    const auto putUint64 = [](QByteArray& bytes, qsizetype at, quint64 value) {
        qToLittleEndian<quint64>(value, bytes.data() + at);
    };
    // Values no writer stores are damage, said as such; values a writer could have stored only
    // fail to match.
    const struct
    {
        const char* name;
        std::function<void(QByteArray&)> damage;
        bool saidDamaged;
    } cases[] = {
        {"unknown derivation", [](QByteArray& b) { b[StrongAlgorithm] = 3; }, true},
        {"no passes", [&](QByteArray& b) { putUint64(b, StrongPasses, 0); }, true},
        {"too many passes", [&](QByteArray& b) { putUint64(b, StrongPasses, 17); }, true},
        {"too little memory", [&](QByteArray& b) { putUint64(b, StrongMemory, 1024); }, true},
        {"too much memory", [&](QByteArray& b) { putUint64(b, StrongMemory, quint64(4) << 30); }, true},
        {"other passes, still acceptable", [&](QByteArray& b) { putUint64(b, StrongPasses, 2); }, false},
        {"salt changed", [](QByteArray& b) { b[StrongSalt] = char(b[StrongSalt] ^ 1); }, false},
        {"check value changed", [](QByteArray& b) { b[StrongValue + 15] = char(b[StrongValue + 15] ^ 0x80); },
         false},
        {"tag gone", [](QByteArray& b) { b[Layout1::StrongCheck] = 0; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray damaged = good;
        c.damage(damaged);
        writePlainFile(common1Path(), damaged);
        const QByteArray before = readFile(common1Path());
        messages.clear();

        TakeOutPasswords data(engine, dataFolder());
        int match = -1;
        ASSERT_EQ(data.load(QStringLiteral("Admin-Pass1"), 0, &match), 0);
        EXPECT_EQ(match, 0);
        EXPECT_EQ(data.changePasswords(), list);
        EXPECT_EQ(data.load(QStringLiteral("Admin-Pass1"), 1, &match), -1);
        EXPECT_EQ(match, 0);
        EXPECT_FALSE(data.isLoaded());
        ASSERT_EQ(messages.texts().size(), 1);
        if (c.saidDamaged) {
            EXPECT_TRUE(messages.texts().constFirst().contains(QStringLiteral("壊れて")))
                << messages.texts().constFirst().toStdString();
        } else {
            EXPECT_EQ(messages.texts(), QStringList{MsgA(561) + QStringLiteral("猫の名前 」です。")});
        }
        EXPECT_EQ(readFile(common1Path()), before);
    }

    // The readers of the list pass no password: they derive nothing, even under the dearest
    // limits a record may ask for.
    QByteArray dear = good;
    putUint64(dear, StrongPasses, 16);
    putUint64(dear, StrongMemory, quint64(1) << 30);
    writePlainFile(common1Path(), dear);
    QElapsedTimer timer;
    timer.start();
    TakeOutPasswords reader(engine, dataFolder());
    int match = -1;
    ASSERT_EQ(reader.load(QString(), 0, &match), 0);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(match, 0);
    EXPECT_EQ(reader.changePasswords(), list);
}

TEST_F(PasswordAndWorkingFolderFilesTest, Common1FileCanBeDeleted)
{
    TakeOutPasswords data(engine, dataFolder());
    EXPECT_FALSE(data.exists());
    saveCommon1();
    EXPECT_TRUE(data.exists());
    EXPECT_EQ(data.remove(), 0);
    EXPECT_FALSE(data.exists());
    EXPECT_EQ(data.remove(), -1);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(MsgA(564)));
    EXPECT_TRUE(messages.texts().first().endsWith(QStringLiteral("\n\n") + common1Path()));
}

TEST_F(PasswordAndWorkingFolderFilesTest, WorkingFolderChoiceRoundTrips)
{
    WorkingFolderChoiceFile data(engine, dataFolder(), defaultWorkingFolder());
    ASSERT_EQ(data.load(), 0);
    EXPECT_EQ(FileExists(common2Path()), 0);
    EXPECT_EQ(data.chosenFlag, QStringLiteral("0"));
    EXPECT_EQ(data.folder, defaultWorkingFolder());
    EXPECT_EQ(data.Dummy1, QStringLiteral("dummy"));
    EXPECT_EQ(data.Dummy2, 1);

    data.chosenFlag = QStringLiteral("1");
    data.folder = path(QStringLiteral("mine/作業"));
    data.Dummy2 = 7;
    ASSERT_EQ(data.save(), 0);

    const QByteArray plain = plainFile(common2Path());
    ASSERT_EQ(plain.size(), 4 * WorkingFolderChoiceFile::RecordSize);
    const char* keys[] = {"AngoTempFolderFlg", "AngoTempFolder", "Dummy1", "Dummy2"};
    const QString values[] = {QStringLiteral("1"), data.folder, QStringLiteral("dummy"), QStringLiteral("7")};
    for (int i = 0; i < 4; ++i) {
        const qsizetype at = i * WorkingFolderChoiceFile::RecordSize;
        EXPECT_EQ(RecordField::GetText(plain, at, WorkingFolderChoiceFile::KeyChars), QLatin1String(keys[i]));
        EXPECT_EQ(RecordField::GetText(plain, at + WorkingFolderChoiceFile::ValueOffset,
                                       WorkingFolderChoiceFile::ValueChars),
                  values[i]);
    }

    WorkingFolderChoiceFile loaded(engine, dataFolder(), defaultWorkingFolder());
    ASSERT_EQ(loaded.load(), 0);
    EXPECT_EQ(loaded.chosenFlag, QStringLiteral("1"));
    EXPECT_EQ(loaded.folder, path(QStringLiteral("mine/作業")));
    EXPECT_EQ(loaded.Dummy2, 7);
    EXPECT_TRUE(messages.shown().isEmpty());
}

// With the flag "0" the stored folder gives way to the default; unknown keys are skipped.
TEST_F(PasswordAndWorkingFolderFilesTest, DefaultFlagTakesTheDefaultWorkingFolder)
{
    QByteArray plain;
    for (const auto& [key, value] : {std::pair{"Other", "x"}, std::pair{"AngoTempFolder", "/old/place"},
                                     std::pair{"AngoTempFolderFlg", "0"}, std::pair{"Dummy2", "abc"}}) {
        QByteArray record(WorkingFolderChoiceFile::RecordSize, 0);
        RecordField::PutText(record, 0, WorkingFolderChoiceFile::KeyChars, QLatin1String(key));
        RecordField::PutText(record, WorkingFolderChoiceFile::ValueOffset,
                             WorkingFolderChoiceFile::ValueChars, QLatin1String(value));
        plain += record;
    }
    writePlainFile(common2Path(), plain);
    WorkingFolderChoiceFile data(engine, dataFolder(), defaultWorkingFolder());
    ASSERT_EQ(data.load(), 0);
    EXPECT_EQ(data.folder, defaultWorkingFolder());
    EXPECT_EQ(data.Dummy1, QStringLiteral("dummy"));
    EXPECT_EQ(data.Dummy2, 0);
}
