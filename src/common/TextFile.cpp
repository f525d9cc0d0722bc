#include "TextFile.h"

#include "Error.h"
#include "FileChecks.h"
#include "common/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <QStringEncoder>
#include <algorithm>
#include <optional>

#include <cerrno>
#include <iconv.h>

namespace
{

// An iconv conversion descriptor that closes itself.
class Iconv
{
  public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw RlError(QStringLiteral("系统缺少 GBK 编码转换支持"));
    }
    ~Iconv() { iconv_close(m_cd); }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // Converts all of in; returns false at the first byte that cannot be converted (its offset
    // in *failedAt). Never skips or replaces anything.
    bool convert(const QByteArray &in, QByteArray *out, qsizetype *failedAt)
    {
        out->clear();
        out->reserve(in.size() * 2 + 16);
        char *inPtr = const_cast<char *>(in.constData());
        size_t inLeft = size_t(in.size());
        char buf[4096];
        while (inLeft > 0) {
            char *outPtr = buf;
            size_t outLeft = sizeof buf;
            const size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            out->append(buf, qsizetype(outPtr - buf));
            if (rc == size_t(-1) && errno != E2BIG) {
                *failedAt = qsizetype(inPtr - in.constData());
                return false;
            }
        }
        char *outPtr = buf;
        size_t outLeft = sizeof buf;
        iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft);
        out->append(buf, qsizetype(outPtr - buf));
        return true;
    }

  private:
    iconv_t m_cd;
};

// 1-based line of a byte offset (CR LF, LF and lone CR each end a line).
int LineOfOffset(const QByteArray &bytes, qsizetype offset)
{
    int line = 1;
    for (qsizetype i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n')
            ++line;
        else if (bytes.at(i) == '\r' && (i + 1 >= bytes.size() || bytes.at(i + 1) != '\n'))
            ++line;
    }
    return line;
}

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            lines << text.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << text.mid(start); // a last line without a line end
    return lines;
}

QString DecodeUnicode(const QByteArray &body, QStringConverter::Encoding enc, const char *name)
{
    if (enc != QStringConverter::Utf8 && body.size() % 2 != 0) // a cut-off last code unit
        throw RlError(QStringLiteral("文本不是有效的 %1 编码").arg(QLatin1String(name)));
    QStringDecoder decoder(enc, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw RlError(QStringLiteral("文本不是有效的 %1 编码").arg(QLatin1String(name)));
    return text;
}

// A character this program's files hold beyond ASCII: Chinese text, its punctuation and full-width
// forms, Greek letters (ψ), a few symbols (°, ×, ‰, ≤). GBK bytes read as UTF-8 give other
// characters (GBK's "注" is UTF-8's Hebrew "ע"), so a short GBK text that happens to be valid
// UTF-8 is still read as GBK.
bool ExpectedBeyondAscii(char32_t c)
{
    return (c >= 0xB0 && c <= 0xB7) || c == 0xD7 || c == 0xF7 || (c >= 0x391 && c <= 0x3C9) ||
           (c >= 0x2000 && c <= 0x206F) || (c >= 0x2100 && c <= 0x22FF) || (c >= 0x2460 && c <= 0x24FF) ||
           (c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// The text of bytes that are valid UTF-8, not all ASCII (ASCII reads the same in either encoding),
// and whose characters beyond ASCII are all ones these files hold; nullopt otherwise.
std::optional<QString> ExpectedUtf8Text(const QByteArray &bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (uchar(c) & 0x80) == 0; }))
        return std::nullopt;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.unicode() < 0x80)
            continue;
        char32_t c = ch.unicode();
        if (ch.isHighSurrogate() && i + 1 < text.size()) // beyond the BMP: never expected
            c = QChar::surrogateToUcs4(ch, text.at(++i));
        if (!ExpectedBeyondAscii(c))
            return std::nullopt;
    }
    return text;
}

QString Describe(char32_t c)
{
    return QStringLiteral("“%1”(U+%2)")
        .arg(QString::fromUcs4(&c, 1),
             QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

} // namespace

QByteArray ToGbk(const QString &text)
{
    // UTF-8 conversion would turn a lone surrogate into "?" without a word.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            throw RlError(QStringLiteral("字符%1无法用 GBK 编码保存").arg(Describe(c.unicode())), -1, int(i));
        }
    }
    const QByteArray utf8 = text.toUtf8();
    Iconv cd("GBK", "UTF-8");
    QByteArray out;
    qsizetype failedAt = 0;
    if (cd.convert(utf8, &out, &failedAt))
        return out;
    // Name the character: the UTF-8 prefix before the failing byte is whole characters.
    const QString before = QString::fromUtf8(utf8.constData(), failedAt);
    const QList<uint> ucs = text.mid(before.size()).toUcs4();
    const char32_t bad = ucs.isEmpty() ? 0xFFFD : char32_t(ucs.first());
    throw RlError(QStringLiteral("字符%1无法用 GBK 编码保存").arg(Describe(bad)), -1, int(before.size()));
}

QString FromGbk(const QByteArray &bytes)
{
    Iconv cd("UTF-8", "GBK");
    QByteArray out;
    qsizetype failedAt = 0;
    if (!cd.convert(bytes, &out, &failedAt))
        throw RlError(QStringLiteral("第 %1 行不是有效的 GBK 文本（第 %2 字节）")
                          .arg(LineOfOffset(bytes, failedAt))
                          .arg(failedAt + 1),
                      LineOfOffset(bytes, failedAt));
    return QString::fromUtf8(out);
}

TextFileData DecodeTextBytes(const QByteArray &bytes)
{
    TextFileData data;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        data.encoding = TextEncoding::Utf8Bom;
        text = DecodeUnicode(bytes.mid(3), QStringConverter::Utf8, "UTF-8");
    } else if (bytes.startsWith("\xFF\xFE")) {
        data.encoding = TextEncoding::Utf16LeBom;
        text = DecodeUnicode(bytes.mid(2), QStringConverter::Utf16LE, "UTF-16");
    } else if (bytes.startsWith("\xFE\xFF")) {
        data.encoding = TextEncoding::Utf16BeBom;
        text = DecodeUnicode(bytes.mid(2), QStringConverter::Utf16BE, "UTF-16");
    } else if (std::optional<QString> utf8 = ExpectedUtf8Text(bytes)) {
        data.encoding = TextEncoding::Utf8;
        text = std::move(*utf8);
    } else {
        data.encoding = TextEncoding::Gbk;
        text = FromGbk(bytes);
    }
    data.lines = SplitLines(text);
    return data;
}

TextFileData ReadTextFile(const QString &path, qint64 maxBytes)
{
    const QByteArray bytes = ReadInputFile(path, maxBytes);
    try {
        return DecodeTextBytes(bytes);
    } catch (const RlError &e) {
        throw RlError(QStringLiteral("文件“%1”无法识别：%2").arg(QDir::toNativeSeparators(path), e.message()),
                      e.line());
    }
}

void WriteTextFile(const QString &path, const QStringList &lines, TextEncoding encoding)
{
    WriteTextFile(
        path, lines.size(), [&lines](qsizetype k) { return lines.at(k); }, encoding);
}

void WriteTextFile(const QString &path, qsizetype count, const std::function<QString(qsizetype)> &line,
                   TextEncoding encoding)
{
    // Everything is encoded before the file is touched, so refused text changes nothing.
    QByteArray bytes;
    switch (encoding) {
    case TextEncoding::Gbk:
        for (qsizetype i = 0; i < count; ++i) {
            try {
                bytes += ToGbk(line(i));
            } catch (const RlError &e) {
                throw RlError(QStringLiteral("第 %1 行的%2，文件“%3”未保存")
                                  .arg(i + 1)
                                  .arg(e.message(), QDir::toNativeSeparators(path)),
                              int(i + 1), e.column());
            }
            bytes += "\r\n";
        }
        break;
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
    case TextEncoding::Utf16LeBom:
    case TextEncoding::Utf16BeBom: {
        const auto enc = encoding == TextEncoding::Utf16LeBom   ? QStringConverter::Utf16LE
                         : encoding == TextEncoding::Utf16BeBom ? QStringConverter::Utf16BE
                                                                : QStringConverter::Utf8;
        bytes = encoding == TextEncoding::Utf8Bom      ? QByteArray("\xEF\xBB\xBF")
                : encoding == TextEncoding::Utf16LeBom ? QByteArray("\xFF\xFE")
                : encoding == TextEncoding::Utf16BeBom ? QByteArray("\xFE\xFF")
                                                       : QByteArray();
        // Line by line: a stateless encoder gives the bytes it would give the whole text.
        QStringEncoder encoder(enc, QStringConverter::Flag::Stateless);
        for (qsizetype i = 0; i < count; ++i) {
            bytes += encoder.encode(line(i));
            bytes += encoder.encode(QStringView(u"\r\n"));
        }
        if (encoder.hasError()) // a lone surrogate
            throw RlError(
                QStringLiteral("文本含有无效的字符，文件“%1”未保存").arg(QDir::toNativeSeparators(path)));
        break;
    }
    }

    SaveFileBytes(path, bytes);
}
