#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class CryptEngine;

// One change password: a password that may be used instead of a folder's own when files are
// taken out re-encrypted.
struct ChangePassword
{
    QString name; // identification, at most 48 characters
    QString password;
    QString hint; // at most 48 characters

    bool operator==(const ChangePassword&) const = default;
};

// The administrator password check and the list of change passwords, kept in
// "kbxcl_common1.dat" in the data folder: 1024-byte records tagged "001" (the administrator's
// check block and hint, at most one, first) and "002" (one change password each, at most 100),
// the whole file enciphered under the program's own key. No password is stored in plain: the
// change passwords are enciphered under the list key, which is built from the administrator
// check block's known text and the text of message FixedText::ChangeListKey; it reads without the
// administrator password, which guards only changes to the list.
//
// The administrator's record comes in two formats. A compatible one checks the password by its
// check block alone (one SHA-256 per guess). A strong one keeps an Argon2id check
// (StrongFolderCheck, tagged "KBX2") behind the hint and random bytes in the check block, so
// that no guess costs less than one derivation. The list key is the same in both.
class TakeOutPasswords
{
public:
    static constexpr qsizetype RecordSize = 1024;
    static constexpr int MaxRecords = 500;
    static constexpr int MaxChangePasswords = 100;

    struct Layout
    {
        static constexpr qsizetype Tag = 0; // 32: 16 characters, "001" or "002" and spaces
        static constexpr qsizetype TagChars = 16;
        // "001"
        static constexpr qsizetype CheckBlock = 32;   // 256: random bytes in a strong record
        static constexpr qsizetype AdminHint = 288;   // 96: 48 characters, zero-filled
        static constexpr qsizetype StrongCheck = 384; // 54: the strong check, zeros in a compatible record
        // 438 to 1024: zeros
        // "002", every text field space-filled behind its text
        static constexpr qsizetype Name = 32;      // 96: 48 characters
        static constexpr qsizetype Password = 128; // 64: 32 characters, enciphered under the list key
        static constexpr qsizetype Hint = 192;     // 96: 48 characters
        static constexpr qsizetype TextChars = 48;
        static constexpr qsizetype PasswordBytes = 64;
    };

    TakeOutPasswords(CryptEngine& engine, const QString& dataFolder);
    ~TakeOutPasswords();
    TakeOutPasswords(const TakeOutPasswords&) = delete;
    TakeOutPasswords& operator=(const TakeOutPasswords&) = delete;

    QString filePath() const;
    bool isLoaded() const { return m_loaded; }

    // Loads the file (a missing one is created empty) and checks the administrator password:
    // match = 1 when it opens the stored check, the check block of a compatible record or the
    // strong check of a strong one. An empty password (the readers of the list) derives nothing
    // and never matches; a strong record whose check is damaged or whose limits are refused
    // never matches either. A strong key that cannot be derived shows Msg::KeyNotDerived and fails. With mode
    // 1 a wrong password shows Msg::AdministratorPasswordWrongHintBefore with the stored hint and fails, and
    // a strong record whose derivation or limits no writer stores says it is damaged (no password is wrong)
    // and fails; only a mode-1 load that succeeds marks the object loaded, and only a loaded object can be
    // saved. A damaged file (not a file, cut, swollen, unreadable, or a record that is neither the
    // administrator's nor a change password) is set aside with one message and the load fails; the next one
    // finds no file and starts empty.
    int load(const QString& adminPassword, int mode, int* match);
    // Writes the "001" record made from the password and the administrator hint, in the format
    // strongFormat() tells (a strong one with fresh salt and the default limits), then the list.
    // Nothing is written when the check cannot be made.
    int save(const QString& adminPassword);
    // The format of the administrator's record: after a load, the format the file holds (false
    // when it has no such record); setStrongFormat chooses the format the next save writes.
    bool strongFormat() const { return m_strong; }
    void setStrongFormat(bool strong) { m_strong = strong; }
    bool exists() const;
    // Deletes the file; Msg::AdministratorDataNotDeleted with the cause and the path on failure.
    int remove();

    QList<ChangePassword> changePasswords() const { return m_changePasswords; }
    // Replaces the list in memory; more than MaxChangePasswords entries are refused with -1.
    int setChangePasswords(const QList<ChangePassword>& list);
    QString administratorHint() const { return m_adminHint; }
    void setAdministratorHint(const QString& hint) { m_adminHint = hint; }

private:
    void clear();
    QByteArray listKey() const;

    CryptEngine& m_engine;
    QString m_dataFolder;
    QByteArray m_checkBlock; // the "001" check block as stored
    QString m_adminHint;
    QList<ChangePassword> m_changePasswords;
    bool m_strong = false;
    bool m_loaded = false;
};
