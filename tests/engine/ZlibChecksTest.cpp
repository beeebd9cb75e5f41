#include "engine/Adler32.h"
#include "engine/ZlibInflater.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

std::vector<unsigned char> randomBytes(std::size_t size, quint32 seed)
{
    std::vector<unsigned char> bytes(size);
    QRandomGenerator generator{seed};
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(generator.generate());
    }
    return bytes;
}

QByteArray compressed(const QByteArray& plain, int level)
{
    uLongf length = compressBound(uLong(plain.size()));
    QByteArray out(qsizetype(length), '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                        reinterpret_cast<const Bytef*>(plain.constData()), uLong(plain.size()), level),
              Z_OK);
    out.truncate(qsizetype(length));
    return out;
}

struct Outcome
{
    int rc = Z_OK;
    QByteArray output;
    qsizetype leftOver = 0; // input bytes not consumed when the stream ended or failed
};

// Feeds `stream` in pieces of `piece` bytes into an output of 1000 bytes at a time, with zlib's
// inflate or with ZlibInflater, until the stream ends, fails or no progress is possible.
Outcome inflateInPieces(const QByteArray& stream, qsizetype piece, bool byZlib)
{
    ZlibInflater inflater;
    z_stream own{};
    if (byZlib) {
        EXPECT_EQ(inflateInit(&own), Z_OK);
    }
    z_stream& z = byZlib ? own : inflater.stream();
    Outcome outcome;
    unsigned char out[1000];
    qsizetype given = 0;
    for (;;) {
        if (z.avail_in == 0 && given < stream.size()) {
            const qsizetype take = std::min(piece, stream.size() - given);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData())) + given;
            z.avail_in = uInt(take);
            given += take;
        }
        z.next_out = out;
        z.avail_out = sizeof out;
        const int rc = byZlib ? inflate(&z, Z_NO_FLUSH) : inflater.inflate();
        outcome.output.append(reinterpret_cast<const char*>(out), qsizetype(sizeof out - z.avail_out));
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && given < stream.size())) {
            outcome.rc = rc;
            break;
        }
    }
    outcome.leftOver = qsizetype(z.avail_in) + (stream.size() - given);
    if (byZlib) {
        inflateEnd(&own);
    }
    return outcome;
}

} // namespace

// The vector loop gives zlib's checksum at every length around its steps and reductions, at
// every alignment, from any starting value, and for bytes of 255 (the largest sums).
TEST(Adler32Test, GivesZlibsChecksum)
{
    const std::vector<unsigned char> random = randomBytes(70000, 7);
    const std::vector<unsigned char> full(70000, 0xff);
    for (const std::vector<unsigned char>* bytes : {&random, &full}) {
        for (std::size_t length : {0, 1, 31, 32, 33, 5535, 5536, 5537, 5552, 11072, 65536, 69990}) {
            for (std::size_t offset : {0, 1, 7}) {
                for (std::uint32_t start : {1u, 0xfff0fff0u, 0x12345678u % 65521u}) {
                    SCOPED_TRACE(std::to_string(length) + " bytes at " + std::to_string(offset));
                    EXPECT_EQ(Adler32::Update(start, bytes->data() + offset, length),
                              Adler32::UpdateByZlib(start, bytes->data() + offset, length));
                }
            }
        }
    }
}

// Whatever the pieces, ZlibInflater ends, fails and stops where zlib's inflate does, with the
// same output: good streams of text, random bytes and stored blocks, a stream followed by other
// bytes, and streams broken in the header, the deflate data and the checksum.
TEST(ZlibInflaterTest, AnswersAsZlibDoes)
{
    QByteArray text;
    for (int i = 0; text.size() < 300000; ++i) {
        text += "line " + QByteArray::number(i % 977) + " of a text that repeats itself\n";
    }
    const std::vector<unsigned char> noise = randomBytes(200000, 3);
    const QByteArray random(reinterpret_cast<const char*>(noise.data()), qsizetype(noise.size()));
    const QByteArray deflated = compressed(text, Z_DEFAULT_COMPRESSION);
    auto changed = [](QByteArray stream, qsizetype at, char value) {
        stream[at < 0 ? stream.size() + at : at] = value;
        return stream;
    };
    struct Case
    {
        const char* name;
        QByteArray stream;
    };
    const Case cases[] = {
        {"text", deflated},
        {"random, stored", compressed(random, Z_NO_COMPRESSION)},
        {"random, deflated", compressed(random, Z_DEFAULT_COMPRESSION)},
        {"empty", compressed(QByteArray(), Z_DEFAULT_COMPRESSION)},
        {"more bytes after the stream", deflated + QByteArray("next part")},
        {"wrong checksum", changed(deflated, -1, char(deflated.back() ^ 1))},
        {"checksum cut short", deflated.left(deflated.size() - 2)},
        {"header check bits", changed(deflated, 1, char(0x9d))},
        {"not deflate", QByteArray("\x79\x18", 2) + deflated.mid(2)},
        {"preset dictionary", QByteArray("\x78\xbb", 2) + deflated.mid(2)},
        {"a window smaller than the distances", QByteArray("\x08\x1d", 2) + deflated.mid(2)},
        {"broken deflate data", changed(deflated, 2, char(0xff))},
        {"nothing", QByteArray()},
    };
    for (const Case& c : cases) {
        for (qsizetype piece : {1, 3, 4096, 1 << 20}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Outcome expected = inflateInPieces(c.stream, piece, true);
            const Outcome got = inflateInPieces(c.stream, piece, false);
            EXPECT_EQ(got.rc == Z_NEED_DICT ? Z_DATA_ERROR : got.rc,
                      expected.rc == Z_NEED_DICT ? Z_DATA_ERROR : expected.rc);
            EXPECT_EQ(got.output, expected.output);
            if (expected.rc == Z_STREAM_END) {
                EXPECT_EQ(got.leftOver, expected.leftOver);
            }
        }
    }
}
