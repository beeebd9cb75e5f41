#pragma once

// The run that writes one container's stream (ContainerCrypt::encryptStream), shared by the files
// of the writing: ContainerCryptEncrypt.cpp writes the header, name block and strong metadata,
// EncryptStreamBody.cpp compresses, enciphers and writes the body.

#include "engine/BodyVerifier.h"
#include "engine/ChunkWriter.h"
#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "engine/ParallelDeflate.h"
#include "engine/PosixFile.h"
#include "engine/SealedBody.h"
#include "engine/StrongFormat.h"
#include "res/MessageNames.h"
#include "util/SecureWipe.h"

#include <QByteArray>
#include <QString>

#include <zlib.h>

#include <cstddef>
#include <memory>

// The run of one stream: the three chunk buffers and the counters. As the sink of a parallel
// deflate it gathers the stream into whole chunks.
class EncryptStreamRun : private DeflateSink
{
public:
    EncryptStreamRun(ContainerCrypt& crypt, int source, int target)
        : m_crypt(crypt), m_engine(crypt.engine()), m_source(source), m_target(target),
          m_input(new unsigned char[ContainerCrypt::ChunkSize]),
          m_output(new unsigned char[ContainerCrypt::ChunkSize + 16]),
          m_enciphered(new unsigned char[ContainerCrypt::ChunkSize + 16])
    {
    }
    ~EncryptStreamRun()
    {
        SecureWipe(m_input.get(), ContainerCrypt::ChunkSize);
        SecureWipe(m_output.get(), ContainerCrypt::ChunkSize + 16);
    }

    int run(const QString& plainName, const QString& slot, qint64* written);

private:
    struct Source
    {
        qint64 plainSize = 0;
        qint64 modified = 0;
        QByteArray tail;
    };
    int runStrong(const StrongKey::Params& params, const QString& hint, const QString& plainName,
                  const Source& source, qint64* written);
    int writeSealed(const unsigned char* sealed, std::size_t length);
    // `length` more bytes of the body are on disk.
    void bodyWritten(qint64 length);
    bool compressesInParallel(qint64 plainSize) const;
    // Hands the check that followed the writer to the verification after the write.
    void recordFollowedBody(bool matched, qint64 plainSize);
    int encipherField(QByteArray* field, const QString& slot, Msg failureMessage);
    int compressBody(qint64 plainSize);
    int compressSerially(qint64 plainSize);
    int chooseLevel(z_stream& z, qint64 length);
    int compressInParallel(qint64 plainSize, int workers);
    int finishBody(qint64 bytesRead, qint64 plainSize);
    int writeChunk(unsigned char* chunk, int length);
    void startVerifier();
    int put(const unsigned char* data, std::size_t length) override;
    int blockDone(qint64 consumed) override;

    ContainerCrypt& m_crypt;
    CryptEngine& m_engine;
    int m_source;
    int m_target;
    std::unique_ptr<unsigned char[]> m_input;
    std::unique_ptr<unsigned char[]> m_output;
    std::unique_ptr<unsigned char[]> m_enciphered;
    qint64 m_bodyBytes = 0;
    int m_fillCount = 0;
    qint64 m_plainSize = 0;
    int m_gathered = 0; // bytes of m_output not yet written (parallel deflate)
    QString m_slot;
    qint64 m_bodyOffset = 0;
    EarlyWriteBack m_writeBack{m_target};
    std::unique_ptr<BodyVerifier> m_verifier; // stopped and joined with the run
    std::unique_ptr<BodySealer> m_sealer;     // the strong format's body
    // Writes the enciphered chunks of a large body of format 001 while the next is enciphered;
    // ends (joined) before the verifier, whose progress it reports.
    std::unique_ptr<ChunkWriter> m_writer;
};
