#pragma once

#include <QString>
#include <QStringList>

class ContainerCrypt;

// What the hint window shows for the files dropped on it: the password hint an encrypted file
// carries, framed by Msg::HintShownBefore and Msg::HintShownAfter (no key is needed: the hint is outside the
// protected part of the header). In its place: Msg::HintFolderHasNone for a folder, Msg::HintFileNotOpenable
// for a file that cannot be opened, Msg::HintNotAnEncryptedFile for a file that is not an encrypted file and
// Msg::HintHeaderUnreadable for one whose header cannot be read. More than one file is refused with the
// message box Msg::HintOneFileOnly (information). Returns 0 with the text for the window, -1 when the message
// box was shown. Nothing on disk changes.
int DroppedFileHint(ContainerCrypt& crypt, const QStringList& paths, QString* text);
