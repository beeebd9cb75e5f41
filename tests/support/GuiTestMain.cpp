#include "support/TestKeyLimits.h"
#include "util/DisplayLanguage.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The tests read the Japanese texts in process whatever this machine's locale; tests of the
    // English texts and of the language's choice say so themselves.
    SetLanguageInUse(TextLanguage::Japanese);
    UseSmallTestKeyLimits();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
