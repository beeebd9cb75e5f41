#pragma once

#include "util/DisplayLanguage.h"

// Fixes the language of the user's texts for a scope, then gives the tests their Japanese texts
// back however the scope ends.
struct FixedLanguage
{
    explicit FixedLanguage(TextLanguage language) { SetLanguageInUse(language); }
    ~FixedLanguage() { SetLanguageInUse(TextLanguage::Japanese); }
    FixedLanguage(const FixedLanguage&) = delete;
    FixedLanguage& operator=(const FixedLanguage&) = delete;
};
