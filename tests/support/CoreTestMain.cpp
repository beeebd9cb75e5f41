#include "support/TestKeyLimits.h"
#include "util/DisplayLanguage.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer twin's reports of undefined behaviour carry the stack (ctest's environment holds
// only AddressSanitizer's options).
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

// GIO keeps what it learns of the desktop's file types and programs for the life of the process:
// its caches are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgio-2.0.so\n";
}
#endif

int main(int argc, char** argv)
{
    // The tests read the Japanese texts in process whatever this machine's locale; tests of the
    // English texts and of the language's choice say so themselves.
    SetLanguageInUse(TextLanguage::Japanese);
    UseSmallTestKeyLimits();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
