#pragma once
// Text files people read and edit: GBK without BOM and CR LF when written; on reading a UTF-8 or
// UTF-16 (LE/BE) BOM selects that encoding; without one, text that is valid UTF-8 and holds more
// than ASCII is UTF-8 (a file saved by a UTF-8 editor), otherwise GBK. Line ends CR LF, LF or lone
// CR. A file is written back in the encoding it was read in.
#include <QString>
#include <QStringList>

#include <functional>

enum class TextEncoding { Gbk, Utf8Bom, Utf16LeBom, Utf16BeBom, Utf8 /* without BOM */ };

struct TextFileData {
    QStringList lines;
    TextEncoding encoding = TextEncoding::Gbk;
};

// Throws RlError naming the file when it cannot be read or does not decode, is not a regular
// file or is larger than maxBytes.
TextFileData ReadTextFile(const QString &path, qint64 maxBytes = qint64(64) << 20);

// Decodes bytes as ReadTextFile does (for resources and tests).
TextFileData DecodeTextBytes(const QByteArray &bytes);

// Writes every line followed by CR LF in the given encoding (with its BOM), atomically: the old
// file stays intact when anything fails. Text that GBK cannot hold is refused (RlError naming the
// line), never replaced.
void WriteTextFile(const QString &path, const QStringList &lines, TextEncoding encoding = TextEncoding::Gbk);
// The same for count lines made one at a time by line(k), so that a long file is never held as
// text whole (only its encoded bytes are).
void WriteTextFile(const QString &path, qsizetype count, const std::function<QString(qsizetype)> &line,
                   TextEncoding encoding = TextEncoding::Gbk);

// GBK conversions (glibc iconv). ToGbk throws RlError when a character has no GBK form.
QByteArray ToGbk(const QString &text);
QString FromGbk(const QByteArray &bytes); // throws RlError on an invalid byte sequence
