/*
 * Holds one shared set of objects for every fuzz target: a temporary directory, a fake platform, a
 * started crypt engine, a message catalogue, a recording message service and a container crypt
 * over that engine. The first call of any Fuzz function builds them through context(), and later
 * inputs reuse them, so the engine starts and the "/fuzz" key is set only once per process.
 * Targets write their files below Scratch() and call ClearMessages() after each input so that
 * recorded messages do not pile up.
 */
#include "fuzz/FuzzSupport.h"

#include "engine/ContainerCrypt.h"
#include "store/catalogue/EngineStartup.h"
#include "store/catalogue/MessageCatalogue.h"
#include "support/FakePlatform.h"
#include "support/RecordingMessageService.h"
#include "util/BusyState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

struct Context
{
    Context()
    {
        BusyState::instance().reset();
        // A failed start or key setup ends the process at once, so no input is ever run against an
        // engine that lacks the key for "/fuzz".
        if (StartEngine(engine, catalogue) != 0) {
            std::abort();
        }
        // The key a hostile container is decrypted with.
        if (engine.SetKeySlot("fuzz-password", QStringLiteral("/fuzz"), QStringLiteral("fuzz")) != 0) {
            std::abort();
        }
        // Documents and Desktop point inside the temporary directory, so anything the program
        // writes there stays in the scratch area.
        platform.setSpecialFolder(SpecialFolder::Documents, dir.path() + QStringLiteral("/home/Documents"));
        platform.setSpecialFolder(SpecialFolder::Desktop, dir.path() + QStringLiteral("/home/Desktop"));
    }

    QTemporaryDir dir;
    FakePlatform platform;
    CryptEngine engine;
    // Members are built in declaration order, so catalogue and crypt receive an engine that
    // already exists; the constructor body, which starts the engine, runs only after all of them
    // are built.
    MessageCatalogue catalogue{engine};
    RecordingMessageService messages;
    ContainerCrypt crypt{engine};
};

Context& context()
{
    // Built on the first call and kept until the process exits; C++ makes that first construction
    // happen only once.
    static Context instance;
    return instance;
}

} // namespace

namespace Fuzz {

CryptEngine& Engine()
{
    return context().engine;
}

ContainerCrypt& Crypt()
{
    return context().crypt;
}

QString Scratch()
{
    return context().dir.path();
}

QString ScratchPath(const QString& name)
{
    return Scratch() + QLatin1Char('/') + name;
}

QString DataFolder()
{
    const QString folder = ScratchPath(QStringLiteral("data"));
    // mkpath also succeeds when the folder exists, so every call may ask for it.
    QDir().mkpath(folder);
    return folder;
}

void ClearMessages()
{
    // KURA_FUZZ_VERBOSE=1 shows what an input made the program say, to see how deep it went.
    static const bool verbose = qEnvironmentVariableIsSet("KURA_FUZZ_VERBOSE");
    // The environment is read once, at the first call.
    if (verbose) {
        for (const QString& text : context().messages.texts()) {
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
        }
    }
    context().messages.clear();
}

void WriteDataFile(const QString& path, QByteArray plain)
{
    // Pads with zero bytes to a multiple of 16: 20 bytes get (16 - 4) % 16 = 12 more, and 32 bytes
    // get none, because the outer % 16 turns 16 into 0.
    plain.append(QByteArray((16 - plain.size() % 16) % 16, '\0'));
    if (Engine().EncipherWithIntrinsicKey(plain.data(), plain.size()) != 0) {
        std::abort();
    }
    QFile file(path);
    // A short write also aborts; the file is closed when the QFile goes out of scope.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(plain) != plain.size()) {
        std::abort();
    }
}

} // namespace Fuzz
