// The settings file read and written back: saving what was read is stable from the first save
// on, every key reads back the value it had, and a value set by the program (any text, line
// breaks and quotes included) reads back as set, trimmed, with every other key unchanged.
#include "FuzzSupport.h"
#include "common/IniDocument.h"

#include <cstdlib>

namespace
{
// Values are kept without white space or byte-order marks at either end.
QString trimmedValue(const QString &s)
{
    auto edge = [](QChar c) { return c.isSpace() || c == QChar(0xFEFF); };
    qsizetype a = 0, b = s.size();
    while (a < b && edge(s.at(a)))
        ++a;
    while (b > a && edge(s.at(b - 1)))
        --b;
    return s.mid(a, b - a);
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    EnsureFuzzApplication();
    // Before the first NUL, when there is one: the value the program sets; after it: the file.
    const QByteArray bytes = FuzzBytes(data, size);
    const qsizetype cut = bytes.indexOf('\0');
    const QByteArray file = cut < 0 ? bytes : bytes.mid(cut + 1);
    const QString setTo = cut < 0 ? QString() : QString::fromUtf8(bytes.left(cut));

    IniDocument read;
    read.parse(file);
    const QByteArray once = read.bytes();
    IniDocument again;
    again.parse(once);
    check(again.bytes() == once);
    const auto keys = read.keys();
    for (const auto &[section, key] : keys) {
        QString a, b;
        check(read.value(section, key, &a) && again.value(section, key, &b) && a == b);
    }

    again.setValue(QStringLiteral("LASTDATA"), QStringLiteral("省"), setTo);
    IniDocument after;
    after.parse(again.bytes());
    QString v;
    check(after.value(QStringLiteral("LASTDATA"), QStringLiteral("省"), &v) && v == trimmedValue(setTo));
    for (const auto &[section, key] : keys) {
        if (section.compare(QLatin1String("LASTDATA"), Qt::CaseInsensitive) == 0 &&
            key.compare(QStringLiteral("省"), Qt::CaseInsensitive) == 0)
            continue;
        QString a, b;
        check(again.value(section, key, &a) && after.value(section, key, &b) && a == b);
    }
    return 0;
}
