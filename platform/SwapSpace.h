#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Swap space that could carry the plain bytes of files in use (decrypted copies, programs'
// memory) to a disk in the clear. The program never blocks on it; it says so once, plainly.

// The names of the active swap areas in the text of /proc/swaps (its first column, the header
// line left out; "\040" and the like unescaped).
QStringList ActiveSwapAreas(const QByteArray& procSwaps);

// Whether a swap area keeps what it takes unreadable on a disk: a compressed-memory device
// (zram), or a device, or for a swap file the device of its file system, that is a
// device-mapper crypt target or lies on one (through LVM or other mapping layers). sysRoot is
// where sysfs is mounted ("/sys"); a test gives a tree of its own.
bool IsProtectedSwapArea(const QString& area, const QString& sysRoot = QStringLiteral("/sys"));

// The active swap areas of this machine that are not protected; empty when there is no swap or
// all of it is protected, or when /proc/swaps cannot be read.
QStringList UnprotectedSwapAreas();
