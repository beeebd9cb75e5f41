#include "store/StoreTestFixture.h"
#include "store/datafiles/CheckBlock.h"
#include "store/datafiles/CommonData1.h"
#include "store/datafiles/CommonData2.h"
#include "store/datafiles/RecordFields.h"
#include "util/FileQueries.h"
#include "util/MessageText.h"

#include <QElapsedTimer>
#include <QtEndian>

#include <functional>

namespace {

using Layout1 = CommonData1::Layout;

class CommonDataTest : public StoreTest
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
        CommonData1 data(engine, dataFolder());
        int match = -1;
        ASSERT_EQ(data.LoadCommon1(QStringLiteral("Admin-Pass1"), 1, &match), 0);
        EXPECT_EQ(match, 0); // no administrator password yet
        EXPECT_FALSE(data.StrongFormat());
        data.SetAdministratorHint(QStringLiteral("猫の名前"));
        ASSERT_EQ(data.SetChangePasswords(list), 0);
        data.SetStrongFormat(strong);
        ASSERT_EQ(data.SaveCommon1(QStringLiteral("Admin-Pass1")), 0);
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
        CommonData1 data(engine, dataFolder());
        int match = -1;
        return data.LoadCommon1(password, 0, &match) == 0 ? match : -1;
    }
};

// Fields of the strong check in the administrator's record, as the data files' layout has them.
constexpr qsizetype StrongAlgorithm = Layout1::StrongCheck + 4;
constexpr qsizetype StrongPasses = Layout1::StrongCheck + 6;
constexpr qsizetype StrongMemory = Layout1::StrongCheck + 14;
constexpr qsizetype StrongSalt = Layout1::StrongCheck + 22;
constexpr qsizetype StrongValue = Layout1::StrongCheck + 38;

} // namespace

TEST_F(CommonDataTest, AdministratorPasswordAndChangePasswordsRoundTrip)
{
    saveCommon1();

    const QByteArray plain = plainFile(common1Path());
    ASSERT_EQ(plain.size(), 3 * CommonData1::RecordSize);
    EXPECT_EQ(RecordField::GetText(plain, 0, Layout1::TagChars), QStringLiteral("001             "));
    EXPECT_EQ(RecordField::GetText(plain, Layout1::AdminHint, Layout1::TextChars),
              QStringLiteral("猫の名前"));
    const QByteArray entry = plain.mid(CommonData1::RecordSize, CommonData1::RecordSize);
    EXPECT_EQ(RecordField::GetText(entry, 0, Layout1::TagChars), QStringLiteral("002             "));
    EXPECT_EQ(RecordField::GetText(entry, Layout1::Name, Layout1::TextChars),
              QStringLiteral("経理") + QString(46, QLatin1Char(' ')));
    EXPECT_FALSE(entry.mid(Layout1::Password, Layout1::PasswordBytes).contains(QByteArray("K\0e\0i", 5)));
    EXPECT_EQ(entry.mid(Layout1::Hint + Layout1::TextChars * 2), QByteArray(736, 0));

    CommonData1 loaded(engine, dataFolder());
    int match = -1;
    ASSERT_EQ(loaded.LoadCommon1(QStringLiteral("Admin-Pass1"), 1, &match), 0);
    EXPECT_EQ(match, 1);
    EXPECT_TRUE(loaded.isLoaded());
    EXPECT_EQ(loaded.GetChangePasswords(), list);
    EXPECT_EQ(loaded.AdministratorHint(), QStringLiteral("猫の名前"));
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();

    // A new administrator password re-enciphers the list, which still reads back.
    ASSERT_EQ(loaded.SaveCommon1(QStringLiteral("New-Admin-2")), 0);
    CommonData1 again(engine, dataFolder());
    ASSERT_EQ(again.LoadCommon1(QStringLiteral("New-Admin-2"), 1, &match), 0);
    EXPECT_EQ(match, 1);
    EXPECT_EQ(again.GetChangePasswords(), list);
}

TEST_F(CommonDataTest, WrongAdministratorPasswordShowsTheHintAndLoadsNothing)
{
    saveCommon1();
    const QByteArray before = readFile(common1Path());

    CommonData1 data(engine, dataFolder());
    int match = -1;
    EXPECT_EQ(data.LoadCommon1(QStringLiteral("wrong-pass"), 1, &match), -1);
    EXPECT_EQ(match, 0);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(561) + QStringLiteral("猫の名前 」です。")});
    EXPECT_EQ(messages.shown().first().style.icon, MsgIcon::Error);
    EXPECT_FALSE(data.isLoaded());
    EXPECT_TRUE(data.GetChangePasswords().isEmpty());

    // A check in mode 0 only reports the match; the object stays unsaveable either way.
    messages.clear();
    EXPECT_EQ(data.LoadCommon1(QStringLiteral("wrong-pass"), 0, &match), 0);
    EXPECT_EQ(match, 0);
    // The change passwords read the same without the administrator password (the take-out
    // dialog offers them so).
    EXPECT_EQ(data.GetChangePasswords(), list);
    EXPECT_EQ(data.LoadCommon1(QString(), 0, &match), 0);
    EXPECT_EQ(data.GetChangePasswords(), list);
    EXPECT_EQ(data.LoadCommon1(QStringLiteral("Admin-Pass1"), 0, &match), 0);
    EXPECT_EQ(match, 1);
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_EQ(data.SaveCommon1(QStringLiteral("wrong-pass")), -1);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(562)});
    EXPECT_EQ(readFile(common1Path()), before);
}

// Either format checks the administrator password and keeps the list; a strong record leaves
// nothing a compatible check could test a guess against, and a save keeps the record's format.
TEST_F(CommonDataTest, AdministratorRecordIsCheckedInTheFormatItHolds)
{
    for (const bool strong : {false, true}) {
        SCOPED_TRACE(strong ? "strong" : "compatible");
        QFile::remove(common1Path());
        saveCommon1(strong);

        const QByteArray admin = plainFile(common1Path()).left(CommonData1::RecordSize);
        EXPECT_EQ(admin.mid(Layout1::StrongCheck, 4), strong ? QByteArray("KBX2") : QByteArray(4, 0));
        EXPECT_EQ(admin.mid(Layout1::StrongCheck + 54), QByteArray(CommonData1::RecordSize - 438, 0));
        EXPECT_EQ(RecordField::GetText(admin, Layout1::AdminHint, Layout1::TextChars),
                  QStringLiteral("猫の名前"));
        EXPECT_EQ(compatibleCheckOpens(admin, QStringLiteral("Admin-Pass1")), !strong);

        CommonData1 data(engine, dataFolder());
        int match = -1;
        ASSERT_EQ(data.LoadCommon1(QStringLiteral("Admin-Pass1"), 1, &match), 0);
        EXPECT_EQ(match, 1);
        EXPECT_EQ(data.StrongFormat(), strong);
        EXPECT_EQ(data.GetChangePasswords(), list);
        EXPECT_EQ(matchOf(QStringLiteral("Admin-Pass2")), 0);
        EXPECT_EQ(matchOf(QString()), 0);
        EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();

        // A wrong password in mode 1 shows the hint and loads nothing, in either format.
        CommonData1 refused(engine, dataFolder());
        EXPECT_EQ(refused.LoadCommon1(QStringLiteral("Admin-Pass2"), 1, &match), -1);
        EXPECT_EQ(messages.texts(), QStringList{MsgA(561) + QStringLiteral("猫の名前 」です。")});
        messages.clear();

        // A new password is written in the format the record had, the list with it.
        ASSERT_EQ(data.SaveCommon1(QStringLiteral("New-Admin-2")), 0);
        CommonData1 again(engine, dataFolder());
        ASSERT_EQ(again.LoadCommon1(QStringLiteral("New-Admin-2"), 1, &match), 0);
        EXPECT_EQ(again.StrongFormat(), strong);
        EXPECT_EQ(again.GetChangePasswords(), list);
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
TEST_F(CommonDataTest, DamagedStrongCheckNeverMatchesAndLosesNothing)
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

        CommonData1 data(engine, dataFolder());
        int match = -1;
        ASSERT_EQ(data.LoadCommon1(QStringLiteral("Admin-Pass1"), 0, &match), 0);
        EXPECT_EQ(match, 0);
        EXPECT_EQ(data.GetChangePasswords(), list);
        EXPECT_EQ(data.LoadCommon1(QStringLiteral("Admin-Pass1"), 1, &match), -1);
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
    CommonData1 reader(engine, dataFolder());
    int match = -1;
    ASSERT_EQ(reader.LoadCommon1(QString(), 0, &match), 0);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(match, 0);
    EXPECT_EQ(reader.GetChangePasswords(), list);
}

TEST_F(CommonDataTest, Common1FileCanBeDeleted)
{
    CommonData1 data(engine, dataFolder());
    EXPECT_EQ(data.Common1Exists(), -1);
    saveCommon1();
    EXPECT_EQ(data.Common1Exists(), 0);
    EXPECT_EQ(data.DeleteCommon1(), 0);
    EXPECT_EQ(data.Common1Exists(), -1);
    EXPECT_EQ(data.DeleteCommon1(), -1);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(MsgA(564)));
    EXPECT_TRUE(messages.texts().first().endsWith(QStringLiteral("\n\n") + common1Path()));
}

TEST_F(CommonDataTest, WorkingFolderChoiceRoundTrips)
{
    CommonData2 data(engine, dataFolder(), defaultWorkingFolder());
    ASSERT_EQ(data.LoadCommon2(), 0);
    EXPECT_EQ(FileExists(common2Path()), 0);
    EXPECT_EQ(data.AngoTempFolderFlg, QStringLiteral("0"));
    EXPECT_EQ(data.AngoTempFolder, defaultWorkingFolder());
    EXPECT_EQ(data.Dummy1, QStringLiteral("dummy"));
    EXPECT_EQ(data.Dummy2, 1);

    data.AngoTempFolderFlg = QStringLiteral("1");
    data.AngoTempFolder = path(QStringLiteral("mine/作業"));
    data.Dummy2 = 7;
    ASSERT_EQ(data.SaveCommon2(), 0);

    const QByteArray plain = plainFile(common2Path());
    ASSERT_EQ(plain.size(), 4 * CommonData2::RecordSize);
    const char* keys[] = {"AngoTempFolderFlg", "AngoTempFolder", "Dummy1", "Dummy2"};
    const QString values[] = {QStringLiteral("1"), data.AngoTempFolder, QStringLiteral("dummy"),
                              QStringLiteral("7")};
    for (int i = 0; i < 4; ++i) {
        const qsizetype at = i * CommonData2::RecordSize;
        EXPECT_EQ(RecordField::GetText(plain, at, CommonData2::KeyChars), QLatin1String(keys[i]));
        EXPECT_EQ(RecordField::GetText(plain, at + CommonData2::ValueOffset, CommonData2::ValueChars),
                  values[i]);
    }

    CommonData2 loaded(engine, dataFolder(), defaultWorkingFolder());
    ASSERT_EQ(loaded.LoadCommon2(), 0);
    EXPECT_EQ(loaded.AngoTempFolderFlg, QStringLiteral("1"));
    EXPECT_EQ(loaded.AngoTempFolder, path(QStringLiteral("mine/作業")));
    EXPECT_EQ(loaded.Dummy2, 7);
    EXPECT_TRUE(messages.shown().isEmpty());
}

// With the flag "0" the stored folder gives way to the default; unknown keys are skipped.
TEST_F(CommonDataTest, DefaultFlagTakesTheDefaultWorkingFolder)
{
    QByteArray plain;
    for (const auto& [key, value] : {std::pair{"Other", "x"}, std::pair{"AngoTempFolder", "/old/place"},
                                     std::pair{"AngoTempFolderFlg", "0"}, std::pair{"Dummy2", "abc"}}) {
        QByteArray record(CommonData2::RecordSize, 0);
        RecordField::PutText(record, 0, CommonData2::KeyChars, QLatin1String(key));
        RecordField::PutText(record, CommonData2::ValueOffset, CommonData2::ValueChars, QLatin1String(value));
        plain += record;
    }
    writePlainFile(common2Path(), plain);
    CommonData2 data(engine, dataFolder(), defaultWorkingFolder());
    ASSERT_EQ(data.LoadCommon2(), 0);
    EXPECT_EQ(data.AngoTempFolder, defaultWorkingFolder());
    EXPECT_EQ(data.Dummy1, QStringLiteral("dummy"));
    EXPECT_EQ(data.Dummy2, 0);
}
