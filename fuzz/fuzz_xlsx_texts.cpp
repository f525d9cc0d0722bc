// The segment workbook with hostile texts in every cell and every text of the export (control
// characters, lone surrogates, markup, quotes): it is built or refused with a message, and what
// is built is a zip of well-formed XML parts.
#include "FuzzSupport.h"
#include "common/Error.h"
#include "common/ZipFolder.h"
#include "detail/SegmentColumns.h"
#include "detail/SegmentTable.h"
#include "output/XlsxExport.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace
{

// A piece of input as text: UTF-8, or raw UTF-16 code units (which carry lone surrogates), by
// its first byte.
QString TextOf(const QByteArray &piece)
{
    if (piece.isEmpty())
        return QString();
    const QByteArray body = piece.mid(1);
    if (uchar(piece.at(0)) & 1)
        return QString::fromUtf8(body);
    return QString(reinterpret_cast<const QChar *>(body.constData()), body.size() / 2);
}

bool WellFormed(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    EnsureFuzzApplication();
    static QTemporaryDir root(FuzzScratchTemplate());
    const QList<QByteArray> pieces = FuzzBytes(data, size).split('\n');
    qsizetype next = 0;
    const auto text = [&] { return next < pieces.size() ? TextOf(pieces.at(next++)) : QString(); };

    DetailExportInfo info;
    for (QString *t :
         {&info.province, &info.city, &info.defaultMaterial, &info.sheet.project, &info.sheet.designer,
          &info.sheet.checker, &info.sheet.date, &info.t1, &info.maxDiameter, &info.catalogueDate})
        *t = text();
    SegmentTable table;
    const int segments = 1 + int(size % 8);
    table.setRowCount(segments + 1);
    for (int row = 1; row <= segments; ++row) {
        info.segmentFormulas << text();
        for (int column = 0; column < SegmentColumn::Count; ++column)
            table.setCell(row, column, text());
    }

    QByteArray workbook;
    try {
        workbook = BuildDetailXlsx(table, info);
    } catch (const RlError &) {
        return 0;
    }
    const QString folder = root.filePath(QStringLiteral("book"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    try {
        UnpackZip(workbook, folder);
    } catch (const RlError &) {
        __builtin_trap(); // the program's own workbook must unpack
    }
    QDirIterator parts(folder, QDir::Files, QDirIterator::Subdirectories);
    while (parts.hasNext()) {
        const QString part = parts.next();
        if ((part.endsWith(QLatin1String(".xml")) || part.endsWith(QLatin1String(".rels"))) &&
            !WellFormed(part))
            __builtin_trap();
    }
    return 0;
}
