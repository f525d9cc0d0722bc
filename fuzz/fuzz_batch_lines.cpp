// The batch's line reader, fed in pieces of every size as a pipe delivers them: every line of
// the input comes out once, in order, with its number, its text (or too long) and whether it
// holds a NUL byte, the same as splitting the whole input at CR LF, LF and lone CR, so that each
// request line gets exactly one answer.
#include "FuzzSupport.h"
#include "common/LineReader.h"

#include <QList>

#include <algorithm>
#include <cstring>

namespace
{

constexpr qint64 kMaxLine = 64; // small, so that lines too long are met often

struct Expected {
    QByteArray text;
    bool tooLong = false;
    bool hasNul = false;
};

QList<Expected> SplitWhole(const QByteArray &in)
{
    QList<Expected> lines;
    qsizetype start = 0;
    const auto add = [&](qsizetype end) {
        Expected e;
        e.text = in.mid(start, end - start);
        e.hasNul = e.text.contains('\0');
        e.tooLong = e.text.size() > kMaxLine;
        if (e.tooLong)
            e.text.clear();
        lines << e;
    };
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i) != '\n' && in.at(i) != '\r')
            continue;
        add(i);
        if (in.at(i) == '\r' && i + 1 < in.size() && in.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < in.size())
        add(in.size());
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte sets the sizes of the pieces the source gives (1 to 16 bytes, cycling).
    const unsigned pattern = data[0];
    const QByteArray input = FuzzBytes(data + 1, size - 1);
    qsizetype pos = 0;
    unsigned call = 0;
    LineReader reader(
        [&](char *buffer, qint64 room) -> qint64 {
            const qint64 piece = std::min<qint64>(
                {room, 1 + qint64((pattern >> (call++ % 4)) % 16), qint64(input.size() - pos)});
            std::memcpy(buffer, input.constData() + pos, size_t(piece));
            pos += piece;
            return piece;
        },
        kMaxLine);
    const QList<Expected> expected = SplitWhole(input);
    LineReader::Line line;
    qsizetype k = 0;
    while (reader.next(line)) {
        if (k >= expected.size())
            __builtin_trap(); // an answer for a line that is not there
        const Expected &e = expected.at(k);
        if (line.number != k + 1 || line.tooLong != e.tooLong || line.hasNul != e.hasNul ||
            line.text != e.text)
            __builtin_trap();
        ++k;
    }
    if (reader.failed() || k != expected.size())
        __builtin_trap(); // a line without its answer
    return 0;
}
