/*
 * Checks new passwords and hints against the dialogs' rules, showing a warning through the message
 * service when a rule fails, and scores password strength for the dialogs' bar. All character
 * checks share one list of four character classes. The checks return 0 or Result::Failed, while
 * IsValidPassword and the score show nothing.
 */
#include "util/PasswordRules.h"

#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

#include <QStringList>

namespace {

void warn(const QString& text)
{
    ShowMessage(text, MessageStyle::warning());
}

// Digits, lower-case letters, upper-case letters and symbols: the four classes of characters a
// password may hold.
const QStringList& characterClasses()
{
    // The order of the four classes does not change the score, as each class present adds the same
    // points.
    static const QStringList classes = {
        QStringLiteral("1234567890"),
        QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
        QStringLiteral("!#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\uFF61\uFF62\uFF63\uFF64\uFF65\""),
    };
    return classes;
}

const QString& allowedCharacters()
{
    // Built once from the classes, so the allowed set and the scored classes cannot drift apart.
    static const QString allowed = characterClasses().join(QString());
    return allowed;
}

} // namespace

namespace PasswordRules {

int PasswordCharsAllowed(const QString& password)
{
    // Checked one UTF-16 unit at a time, so any character outside the joined classes fails.
    for (const QChar character : password) {
        if (!allowedCharacters().contains(character)) {
            return Result::Failed;
        }
    }
    return 0;
}

QString RangeText()
{
    return Tr("%1 to %2", "%1～%2").arg(MinLength).arg(MaxLength);
}

bool IsValidPassword(const QString& password)
{
    return password.size() >= MinLength && password.size() <= MaxLength &&
           PasswordCharsAllowed(password) == 0;
}

int PasswordStrength(const QString& password)
{
    const qsizetype n = password.size();
    if (n < MinLength) {
        return 0;
    }
    // A password of one repeated character, such as "aaaaaaaa", scores 2.
    if (password.count(password.at(0)) == n) {
        return 2;
    }
    // For each position, counts that character from there to the end. If one character fills 70
    // percent or more of the length, the score is 10. Example: "aaaaaaab" has 7 a's of 8, and 7 *
    // 100 / 8 = 87.
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype count = QStringView(password).mid(i).count(password.at(i));
        if (count * 100 / n >= 70) {
            return 10;
        }
    }
    // Length points step at 12, 18 and 24 characters, from 10 up to 40.
    const int lengthPoints = n <= 12 ? 10 : n <= 18 ? 20 : n <= 24 ? 30 : 40;
    int classPoints = 0;
    for (const QString& characters : characterClasses()) {
        for (const QChar character : password) {
            if (characters.contains(character)) {
                classPoints += 15;
                break;
            }
        }
    }
    // Each class present adds 15 and one class is subtracted, so the range runs up to 40 + 60 - 15
    // = 85, MaxStrength. Example: "abcdefgh" scores 10 + 15 - 15 = 10, below WeakBelow.
    return lengthPoints + classPoints - 15;
}

int CheckNewPassword(const QString& password)
{
    // Length is checked first, so a password both too long and holding a forbidden character shows
    // only the length warning.
    if (password.size() < MinLength || password.size() > MaxLength) {
        warn(MsgA(Msg::PasswordLengthBefore) + RangeText() + MsgA(Msg::PasswordLengthAfter));
        return Result::Failed;
    }
    if (PasswordCharsAllowed(password) != 0) {
        warn(MsgA(Msg::PasswordCharacters));
        return Result::Failed;
    }
    return 0;
}

int CheckHintLength(const QString& hint)
{
    if (hint.size() > MaxHintLength) {
        // The limit is inserted as a number between the two catalogue halves.
        warn(MsgA(Msg::HintLengthBefore) + QString::number(MaxHintLength) + MsgA(Msg::HintLengthAfter));
        return Result::Failed;
    }
    return 0;
}

int CheckHintDiffers(const QString& hint, const QString& password)
{
    // An empty hint never fails, even against an empty password.
    if (!hint.isEmpty() && hint == password) {
        warn(MsgA(Msg::HintSameAsPassword));
        return Result::Failed;
    }
    return 0;
}

} // namespace PasswordRules
