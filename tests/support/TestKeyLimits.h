#pragma once

#include <QByteArray>
#include <QtGlobal>

// New keys of format 002 take small limits in the tests and in the kbx processes they start (a
// test build reads KURABOX_TEST_KEY_LIMITS; see engine/StrongKey.cpp): a derivation with the
// real limits takes half a second. A value set from outside stays.
inline void UseSmallTestKeyLimits()
{
    if (qgetenv("KURABOX_TEST_KEY_LIMITS").isEmpty()) {
        qputenv("KURABOX_TEST_KEY_LIMITS", "1,8192");
    }
}
