/*
 * Starts the engine: it clears the key slots, installs the catalogue as the text source, loads
 * both catalogues, checks that one fixed text is present, and then sets the program's own key.
 */
#include "store/catalogue/EngineStartup.h"

#include "engine/CryptEngine.h"
#include "store/catalogue/MessageCatalogue.h"
#include "util/ResultCodes.h"

int StartEngine(CryptEngine& engine, MessageCatalogue& catalogue)
{
    engine.ResetKeySlots();
    MessageTextSource::install(&catalogue);
    if (catalogue.LoadCatalogueA() != 0 || catalogue.LoadCatalogueB() != 0) {
        return Result::Failed;
    }
    if (catalogue.m_GetMsgB(static_cast<int>(FixedText::CatalogueReady)).isEmpty()) {
        return Result::Failed;
    }
    return engine.SetIntrinsicKey();
}
