// The workbook export, read back by an independent reader (python3-openpyxl), the archive
// helpers, and the detail command of rainledger-cli.
#include "TestSupport.h"
#include "calc/CalcMode.h"
#include "catalogue/FormulaCatalogue.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "common/TextFile.h"
#include "common/ZipFolder.h"
#include "detail/DetailCalc.h"
#include "detail/DetailDataFile.h"
#include "detail/SegmentCsv.h"
#include "detail/SegmentFormulas.h"
#include "detail/SegmentTable.h"
#include "output/XlsxExport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

namespace C = SegmentColumn;

namespace
{

// The path points into the build tree, so the catalogue has to be built before these tests run.
// The command-line runs read it in place, while the tests that open it through FormulaCatalogue
// work on a copy in a scratch folder.
const QString kBuiltIn = QStringLiteral(RL_BINARY_DIR "/catalogue/STORM");
// The display text of 广州（中心城区）'s formula for P = 3 years.
const QString kGuangzhou3 = QStringLiteral("q=12682.648/(t+28.369)^0.93 (L/s.ha)");

// What the independent reader sees in a workbook.
QJsonObject readWorkbook(const QString &path)
{
    // A failing reader yields an empty object and its error text goes to the test log. Values
    // looked up in an empty object come back undefined, so a caller that checks isEmpty() first
    // fails with a clear cause and not with a puzzling comparison.
    const ProgramRun r = RunProgram(Python(), {QStringLiteral(RL_FIXTURES "/detail/read_xlsx.py"), path});
    if (r.code != 0) {
        qWarning().noquote() << "reader failed:" << r.err;
        return {};
    }
    return r.json();
}

// Appends one segment through the same entry check that typed input takes. Return period 3, runoff
// 0.65 and slope 3 are the same for each segment, and oneUncalculatedSegment() reads them back.
// QVERIFY returns from this helper alone: a refused entry marks the test as failed, but the caller
// carries on with a shorter table.
void addSegment(SegmentTable &t, const QString &length, const QString &area, const QString &material)
{
    SegmentEntry e{length,
                   QStringLiteral("m"),
                   area,
                   QStringLiteral("ha"),
                   QStringLiteral("3"),
                   QStringLiteral("0.65"),
                   material,
                   QStringLiteral("3")};
    QVERIFY(t.acceptEntry(SegmentEntryMode::Add, -1, e).accepted());
}

// A calculated-looking table of three segments, the third with a material full of markup.
SegmentTable threeSegments()
{
    SegmentTable t;
    addSegment(t, QStringLiteral("40"), QStringLiteral("1"), QStringLiteral("混凝土管"));
    addSegment(t, QStringLiteral("60"), QStringLiteral("0.5"), QStringLiteral("混凝土管"));
    addSegment(t, QStringLiteral("50"), QStringLiteral("0.6"), QStringLiteral("PE<&>管"));
    // Result texts set directly, with no engine involved, so the export can be checked on its own.
    // They hang together like a real run: the confluence time grows by the pipe time (10.000 +
    // 0.507 = 10.507, then + 0.694 = 11.201) and the transferred area by the areas above (1, then
    // 1.5). "DN<500>" puts markup into the diameter column too.
    const QStringList results[] = {
        {"0.0000", "10.000", "0.507", "355.47", "0.900", "319.93", "319.93", "d800", "800", "1.32", "661.175",
         "0.100"},
        {"1.0000", "10.507", "0.694", "348.52", "0.767", "267.32", "400.97", "d800", "800", "1.44", "724.281",
         "0.180"},
        {"1.5000", "11.201", "0.512", "339.52", "0.748", "253.96", "533.32", "DN<500>", "500", "1.63",
         "560.100", "0.200"},
    };
    // The order here must follow the order of the texts in each results row, because the loop
    // pairs them by position. A column added to one must be added to the other, and the loop's 12
    // raised with it.
    const int cols[] = {C::TransferredArea, C::ConfluenceTime, C::PipeTime,   C::Intensity,
                        C::MeanRunoff,      C::UnitFlow,       C::DesignFlow, C::DesignDiameter,
                        C::CalcDiameter,    C::Velocity,       C::Capacity,   C::Fall};
    // Row 0 of the table is the header, so segments count from 1 while the results array counts
    // from 0.
    for (int r = 1; r <= 3; ++r)
        for (int k = 0; k < 12; ++k)
            t.setCell(r, cols[k], results[r - 1].at(k));
    return t;
}

// Export details shared by the workbook tests. Nothing is set for project, designer, checker or
// date, which is why threeSegmentsReadBack() expects the template's blanks in the title block.
DetailExportInfo info()
{
    DetailExportInfo i;
    i.province = QStringLiteral("测试省");
    // Markup characters in the city show that texts placed in the fixed part are escaped:
    // unescaped they would break the sheet's XML, and escaped twice they would read back changed.
    i.city = QStringLiteral("A&B<市>");
    // a table of three segments at most
    i.segmentFormulas = QStringList(3, QStringLiteral("q=2001(1+0.811lgP)/(t+8)^0.711"));
    i.t1 = QStringLiteral("10");
    i.maxDiameter = QStringLiteral("3000");
    i.catalogueDate = QStringLiteral("2026-12-15");
    i.defaultMaterial = QStringLiteral("混凝土管");
    return i;
}

// Builds an archive with libzip in a scratch file and returns its bytes, which outlive the folder.
// The names are handed over as given, so an entry such as "../evil.txt" can be made here for the
// unpacking test.
QByteArray zipWith(const QList<QPair<QByteArray, QByteArray>> &entries)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("a.zip")).toUtf8();
    int err = 0;
    zip_t *za = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // With a last argument of 0, zip_source_buffer neither copies nor frees the data, and libzip
    // reads it as late as zip_close(). The caller's entries must therefore stay alive until then,
    // which the const reference gives.
    for (const auto &e : entries)
        zip_file_add(za, e.first.constData(),
                     zip_source_buffer(za, e.second.constData(), zip_uint64_t(e.second.size()), 0),
                     ZIP_FL_ENC_RAW);
    zip_close(za);
    // The archive reaches the disk in zip_close(), so the file can be read back after that call
    // and not before.
    QFile f(QString::fromUtf8(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

using CliRun = ProgramRun;

// Puts the subcommand in front, so the tests list just what follows "detail" on the command line.
CliRun runCli(const QStringList &args)
{
    return RunCli(QStringList{QStringLiteral("detail")} + args);
}

} // namespace

// Qt Test runs the private slots in order and calls a slot once for each row of the slot of the
// same name ending in _data. The tests first export tables directly and unpack archives, then
// drive the command-line program and read its output files, with tests of formulas, CSV input and
// file encodings in between. Each works in its own temporary folder; what they share is the
// environment set by initTestCase().
class TestDetailExport : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    // Runs once before the other slots; if a check here fails, Qt Test skips them. The scratch
    // folder is static because QTemporaryDir deletes its folder when destroyed, and the trash has
    // to last beyond this function.
    void initTestCase()
    {
        // The trash of this test lives in a scratch folder, not in the user's.
        static QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        qputenv("HOME", home.path().toUtf8()); // same volume as the workbooks: the home trash is used
        QVERIFY2(!Python().isEmpty(), "python3 is needed to read the workbook");
    }

    void threeSegmentsReadBack()
    {
        const SegmentTable t = threeSegments();
        QTemporaryDir dir;
        // The suffix of the chosen name is replaced, "x.dat" becoming "x.xlsx", and the name
        // really written is returned. Callers have to go on with the returned path, not with the
        // one they passed.
        const QString written = ExportDetailXlsx(t, info(), dir.filePath(QStringLiteral("x.dat")));
        QCOMPARE(written, dir.filePath(QStringLiteral("x.xlsx")));
        const QJsonObject wb = readWorkbook(written);
        QVERIFY(!wb.isEmpty());

        // The archive: deflate entries with forward slashes, no folders, no row templates.
        QStringList names;
        // Each entry comes from the reader as a pair: the name first, then the compression method,
        // where 8 is deflate in the ZIP format.
        for (const QJsonValue &e : wb.value(QStringLiteral("entries")).toArray()) {
            const QString name = e.toArray().at(0).toString();
            names << name;
            QCOMPARE(e.toArray().at(1).toInt(), 8);
            QVERIFY(!name.endsWith(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')));
        }
        QVERIFY(names.contains(QStringLiteral("xl/worksheets/sheet1.xml")));
        QVERIFY(names.contains(QStringLiteral("_rels/.rels")));
        QVERIFY(!names.contains(QStringLiteral("xl/Row_sharedStrings.xml")));
        QVERIFY(!names.contains(QStringLiteral("xl/worksheets/Row_sheet1.xml")));
        QCOMPARE(wb.value(QStringLiteral("comments")).toInt(), 0); // every marker replaced

        // 30 shared strings belong to the fixed part (indexes 0 to 29) and each segment adds
        // three: its number, material and design diameter. Three segments give 30 + 3 × 3 = 39.
        // Equal strings are not merged: "混凝土管" stands in two rows and is still counted twice in
        // the unique count.
        QCOMPARE(wb.value(QStringLiteral("sstCount")).toString(), QStringLiteral("39"));
        QCOMPARE(wb.value(QStringLiteral("sstUnique")).toString(), QStringLiteral("39"));
        QCOMPARE(wb.value(QStringLiteral("sstItems")).toInt(), 39);
        // Twelve merged rows and one header row come first, so segment r stands in row 13 + r and
        // three segments end in row 16.
        QCOMPARE(wb.value(QStringLiteral("maxRow")).toInt(), 16);
        // The raw indexes stored in the cells, before the reader turns them into text. Segment r
        // starts at 30 + 3(r - 1), so the third has 36, 37 and 38 in columns A, M and N. S13, the
        // last header cell, holds 29, the last index of the fixed part.
        const QJsonObject raw = wb.value(QStringLiteral("rawShared")).toObject();
        QCOMPARE(raw.value(QStringLiteral("A14")).toString(), QStringLiteral("30"));
        QCOMPARE(raw.value(QStringLiteral("M14")).toString(), QStringLiteral("31"));
        QCOMPARE(raw.value(QStringLiteral("N14")).toString(), QStringLiteral("32"));
        QCOMPARE(raw.value(QStringLiteral("A16")).toString(), QStringLiteral("36"));
        QCOMPARE(raw.value(QStringLiteral("M16")).toString(), QStringLiteral("37"));
        QCOMPARE(raw.value(QStringLiteral("N16")).toString(), QStringLiteral("38"));
        QCOMPARE(raw.value(QStringLiteral("S13")).toString(), QStringLiteral("29"));

        const QJsonObject rows = wb.value(QStringLiteral("rows")).toObject();
        // The digit in each name is the number of decimals. The doubled backslash is C++ escaping;
        // the format itself holds one before each bracket.
        const QStringList red2{"0.00_);[Red]\\(0.00\\)"}, red4{"0.0000_);[Red]\\(0.0000\\)"},
            red3{"0.000_);[Red]\\(0.000\\)"}, red1{"0.0_);[Red]\\(0.0\\)"};
        // One format per column, A to S, 19 in all. The two "General" entries fall on columns M
        // and N, material and design diameter, which hold text; the segment number in A has the
        // text format "@".
        const QStringList formats = QStringList{"@"} + red2 + red4 + red3 + red1 + red3 + red3 + red2 + red3 +
                                    red3 + red2 + red2 + QStringList{"General", "General"} + red1 + red1 +
                                    red2 + red3 + red3;
        for (int r = 1; r <= 3; ++r) {
            const QJsonObject row = rows.value(QString::number(13 + r)).toObject();
            const QJsonArray values = row.value(QStringLiteral("values")).toArray();
            QCOMPARE(values.size(), 19);
            for (int c = 0; c < 19; ++c) {
                const QString cell = t.cell(r, c);
                // Number, material and design diameter must come back as text, the other columns
                // as true numbers. Comparing those as doubles lets the cell text "10.000" match a
                // stored 10.
                if (c == C::Number || c == C::Material || c == C::DesignDiameter)
                    QCOMPARE(values.at(c).toString(), cell);
                else
                    QCOMPARE(values.at(c).toDouble(), cell.toDouble());
            }
            QStringList got;
            for (const QJsonValue &f : row.value(QStringLiteral("formats")).toArray())
                got << f.toString();
            QCOMPARE(got, formats);
        }
        // Column 12 counted from zero is M, the material. The expected text is spelled out here,
        // apart from the loop above that takes it from the table, so a table that had itself
        // altered the markup would not go unnoticed.
        QCOMPARE(rows.value(QStringLiteral("16"))
                     .toObject()
                     .value(QStringLiteral("values"))
                     .toArray()
                     .at(12)
                     .toString(),
                 QStringLiteral("PE<&>管"));

        // The fixed part: texts with their markers replaced, headers, layout and print set-up.
        const QJsonArray fixed = wb.value(QStringLiteral("fixed")).toArray();
        QCOMPARE(fixed.at(0).toString(), QStringLiteral("排水管道计算表"));
        QCOMPARE(fixed.at(4).toString(),
                 QStringLiteral("  默认重现期P(年): P=3年    地面集水时间t1(分钟): 10  "));
        // Just the end of this line is compared, since the part that varies with the export
        // details stands there.
        QVERIFY(fixed.at(5).toString().endsWith(QStringLiteral(",圆管最大直径(毫米) :3000")));
        QCOMPARE(fixed.at(6).toString(),
                 QStringLiteral("  地区: 测试省-A&B<市>      默认管材: 混凝土管    数据库日期: 2026-12-15"));
        QCOMPARE(fixed.at(7).toString(), QStringLiteral("  暴雨强度公式: q=2001(1+0.811lgP)/(t+8)^0.711 "));
        // Nothing entered: the template's blanks to write on, as it has them.
        QCOMPARE(fixed.at(1).toString(),
                 QStringLiteral(
                     "编制单位:         股份有限公司    编制日期:    年  月     计算人:____________     "
                     "复核:____________                      "));
        QVERIFY(fixed.at(9).isNull());
        QCOMPARE(fixed.at(12).toString(), QStringLiteral("设计管段\n编号"));
        const QJsonArray header = wb.value(QStringLiteral("header")).toArray();
        QCOMPARE(header.at(18).toString(), QStringLiteral("管道坡降I*L\n（m）"));
        QCOMPARE(header.at(11).toString(), QStringLiteral("设计流量Q\n（升/秒）"));
        QCOMPARE(wb.value(QStringLiteral("title")).toString(), QStringLiteral("雨水水力计算表"));
        QCOMPARE(wb.value(QStringLiteral("subject")).toString(), QStringLiteral("雨水水力计算表"));
        // The print area reaches the last segment row, so a printout carries the results.
        QVERIFY(wb.value(QStringLiteral("printArea")).toString().endsWith(QLatin1String("$A$1:$S$16")));
        // Both lists have to be in text order, in which "A10:S10" comes before "A1:S1" because the
        // digit 0 sorts before the colon. The reader's list is compared as it arrives, so the
        // reader must deliver it in that order.
        QStringList merged;
        for (int r = 1; r <= 12; ++r)
            merged << QStringLiteral("A%1:S%1").arg(r);
        merged.sort();
        QStringList gotMerged;
        for (const QJsonValue &m : wb.value(QStringLiteral("merged")).toArray())
            gotMerged << m.toString();
        QCOMPARE(gotMerged, merged);
        QCOMPARE(wb.value(QStringLiteral("orientation")).toString(), QStringLiteral("landscape"));
        QCOMPARE(wb.value(QStringLiteral("paperSize")).toInt(), 9);
        QVERIFY(wb.value(QStringLiteral("fitToPage")).toBool());
        QCOMPARE(wb.value(QStringLiteral("widths")).toObject().value(QStringLiteral("M")).toDouble(), 14.75);
        QCOMPARE(wb.value(QStringLiteral("widths")).toObject().value(QStringLiteral("E")).toDouble(), 5.625);
    }

    // A table that was entered but never calculated can be exported. Its empty results must become
    // empty cells, not zeros, which would look like calculated values.
    void oneUncalculatedSegment()
    {
        SegmentTable t;
        addSegment(t, QStringLiteral("30"), QStringLiteral("0.25"), QStringLiteral("混凝土管"));
        t.setCell(1, C::Velocity, QStringLiteral("约<1>")); // a hand-edited file: text, not a number
        QTemporaryDir dir;
        const QJsonObject wb = readWorkbook(ExportDetailXlsx(t, info(), dir.filePath(QStringLiteral("one"))));
        QVERIFY(!wb.isEmpty());
        // 30 fixed strings plus three for the segment. The empty design diameter still takes its
        // place as index 32, which keeps the count at three for each segment, and the text in the
        // velocity column does not raise the count.
        QCOMPARE(wb.value(QStringLiteral("sstCount")).toString(), QStringLiteral("33"));
        QCOMPARE(wb.value(QStringLiteral("maxRow")).toInt(), 14);
        const QJsonObject raw = wb.value(QStringLiteral("rawShared")).toObject();
        QCOMPARE(raw.value(QStringLiteral("A14")).toString(), QStringLiteral("30"));
        QCOMPARE(raw.value(QStringLiteral("M14")).toString(), QStringLiteral("31"));
        QCOMPARE(raw.value(QStringLiteral("N14")).toString(), QStringLiteral("32"));
        const QJsonArray v = wb.value(QStringLiteral("rows"))
                                 .toObject()
                                 .value(QStringLiteral("14"))
                                 .toObject()
                                 .value(QStringLiteral("values"))
                                 .toArray();
        // Inputs are there, results empty.
        QCOMPARE(v.at(C::Length).toDouble(), 30.0);
        QCOMPARE(v.at(C::OwnArea).toDouble(), 0.25);
        QCOMPARE(v.at(C::ReturnPeriod).toDouble(), 3.0);
        QCOMPARE(v.at(C::Runoff).toDouble(), 0.65);
        QCOMPARE(v.at(C::Slope).toDouble(), 3.0);
        QCOMPARE(v.at(C::Material).toString(), QStringLiteral("混凝土管"));
        // A null value means that the cell holds nothing. A number 0 or an empty string would fail
        // here.
        for (int c :
             {C::TransferredArea, C::ConfluenceTime, C::Intensity, C::DesignFlow, C::CalcDiameter, C::Fall})
            QVERIFY(v.at(c).isNull());
        // Text in a column of numbers is kept as text, with its markup, and neither dropped nor
        // turned into 0.
        QCOMPARE(v.at(C::Velocity).toString(), QStringLiteral("约<1>"));
    }

    void emptyTableAndExistingWorkbook()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("old.xlsx"));
        try {
            ExportDetailXlsx(SegmentTable(), info(), target);
            QFAIL("exported an empty table");
        } catch (const RlError &e) {
            QCOMPARE(e.message(), QStringLiteral("没有计算结果可以输出！"));
        }
        // The empty table is refused before a file is created, so nothing is left at the chosen
        // path.
        QVERIFY(!QFileInfo::exists(target));

        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the earlier workbook");
        old.close();
        ExportDetailXlsx(threeSegments(), info(), target);
        // The earlier content is 20 bytes long, so a size above 1000 shows that the new workbook
        // has taken its place.
        QVERIFY(QFileInfo(target).size() > 1000);
        // The earlier workbook is in the trash, not lost.
        bool found = false;
        // The search goes through all folders below the scratch data home and takes names that
        // merely begin with "old", so it does not depend on where the trash keeps its files or
        // whether it adds to a name. The content decides.
        QDirIterator it(QString::fromUtf8(qgetenv("XDG_DATA_HOME")), {QStringLiteral("old*.xlsx")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            found = found || (f.open(QIODevice::ReadOnly) && f.readAll() == "the earlier workbook");
        }
        QVERIFY(found);

        // A folder of the chosen name is never sent to the trash.
        const QString folder = dir.filePath(QStringLiteral("folder.xlsx"));
        // The inner folder makes the target non-empty. If the export had moved or replaced the
        // folder, the check for the inner one below would fail.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
        QVERIFY_THROWS_EXCEPTION(RlError, ExportDetailXlsx(threeSegments(), info(), folder));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/inside")));
    }

    void workbookThatCannotBeMoved()
    {
        // A trash that cannot take a copy (its folder name is taken by a file) and a backup name
        // taken by a folder: the old workbook can be kept nowhere, whoever runs the test.
        QTemporaryDir home;
        // On Linux the home trash is the folder "Trash" below XDG_DATA_HOME. An ordinary file of
        // that name keeps it from being created, and this holds for root as well, whom a read-only
        // folder would not stop.
        QFile blocker(home.filePath(QStringLiteral("Trash")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("book.bak.xlsx/inside"))));
        // The environment belongs to the whole process, so the values set by initTestCase() are
        // kept here and put back after the export. The later tests would otherwise point at a
        // folder deleted at the end of this one.
        const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldHome = qgetenv("HOME");
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        qputenv("HOME", home.path().toUtf8());
        const QString target = home.filePath(QStringLiteral("book.xlsx"));
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept");
        f.close();
        // Stays empty if the export does not throw, so the comparison below fails in that case
        // too.
        QString message;
        try {
            ExportDetailXlsx(threeSegments(), info(), target);
        } catch (const RlError &e) {
            message = e.message();
        }
        // Restored ahead of the comparisons, because a failing QCOMPARE returns from the test at
        // once and would skip these lines.
        qputenv("XDG_DATA_HOME", oldData);
        qputenv("HOME", oldHome);
        QCOMPARE(message, QStringLiteral("创建文件不成功，请确定文件是否被占用！"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept"));
        // The folder holds just the three names made above: the failed export has left no
        // half-written workbook beside them. The expected order is by character code, with the
        // capital T before the small b.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({QStringLiteral("Trash"), QStringLiteral("book.bak.xlsx"),
                              QStringLiteral("book.xlsx")}));
    }

    // Names an archive may carry, and whether unpacking may accept them. A trailing slash marks a
    // folder and is allowed. Drive letters and backslashes are refused on this platform too, where
    // they would be ordinary characters in a file name.
    void unsafeArchiveEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "xl/styles.xml" << true;
        QTest::newRow("dot file") << "_rels/.rels" << true;
        QTest::newRow("folder") << "xl/theme/" << true;
        QTest::newRow("parent") << "../evil.txt" << false;
        // One step into "xl" and two steps up end one level above the target folder, so a check of
        // the beginning of the name alone would miss this case.
        QTest::newRow("inner parent") << "xl/../../evil.txt" << false;
        QTest::newRow("absolute") << "/tmp/evil.txt" << false;
        QTest::newRow("drive") << "C:/evil.txt" << false;
        QTest::newRow("backslash") << "xl\\..\\..\\evil.txt" << false;
        QTest::newRow("empty") << "" << false;
    }
    void unsafeArchiveEntries()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(IsSafeZipEntryName(name), safe);
    }

    void unpackRefusesEscapingArchive()
    {
        QTemporaryDir dir;
        // The target lies one level below the scratch folder, so "../evil.txt" would land in the
        // scratch folder itself, where the test can look for it.
        const QString inner = dir.filePath(QStringLiteral("inner"));
        QVERIFY(QDir().mkpath(inner));
        // The harmless entry comes first on purpose: its absence afterwards shows that the names
        // are checked before the first file is written, not one by one while unpacking.
        const QByteArray bad = zipWith({{"ok.txt", "fine"}, {"../evil.txt", "escaped"}});
        QVERIFY_THROWS_EXCEPTION(RlError, UnpackZip(bad, inner));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("evil.txt"))));
        QVERIFY(!QFileInfo::exists(inner + QStringLiteral("/ok.txt"))); // nothing at all is written

        // A sound archive round-trips through a folder.
        UnpackZip(zipWith({{"a/b.txt", "B"}, {"c.txt", "C"}}), inner);
        const QString again = dir.filePath(QStringLiteral("again"));
        QVERIFY(QDir().mkpath(again));
        // Packing has to go down into subfolders and keep the relative path, or "a/b.txt" would
        // not be found in the second folder.
        UnpackZip(PackFolder(inner), again);
        QFile b(again + QStringLiteral("/a/b.txt"));
        QVERIFY(b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), QByteArray("B"));
    }

    // ---- rainledger-cli detail ----

    void cliFailureAtSegmentThree()
    {
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("line.csv"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A UTF-8 byte order mark, columns in another order than elsewhere in these tests, and
        // CRLF line ends. The first row leaves the material empty and the second the slope, to be
        // filled from --material and --slope. The third has a material whose pipes are too small
        // for the flow, the fourth leaves its material empty again, and the last is quoted.
        f.write("\xEF\xBB\xBF管道材质,管段长度m,本段面积ha,重现期Y,径流系数,管道坡度‰\r\n"
                ",40,1,3,0.9,2.5\r\n"
                "混凝土管,60,0.5,3,0.5,\r\n"
                "小管,50,0.6,3,0.7,4\r\n"
                ",50,0.6,3,0.7,4\r\n"
                "\"PE<&>管\",50,0.6,3,0.7,4\r\n");
        f.close();
        const CliRun r = runCli(
            {csv, QStringLiteral("--province"), QStringLiteral("测试省"), QStringLiteral("--city"),
             QStringLiteral("测试市"), QStringLiteral("--catalogue"), kDetailDb, QStringLiteral("--material"),
             QStringLiteral("混凝土管"), QStringLiteral("--slope"), QStringLiteral("2"),
             QStringLiteral("--json"), QStringLiteral("--out"), dir.filePath(QStringLiteral("saved.dat")),
             QStringLiteral("--xlsx"), dir.filePath(QStringLiteral("book"))});
        // This exit code marks a calculation that stopped at a segment, as opposed to the 1 and 2
        // of cliErrors(). The rows are still printed and both files written.
        QCOMPARE(r.code, 7);
        QCOMPARE(r.err.trimmed(),
                 QStringLiteral("管段\"3-4\"流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！"));
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("header")).toArray().size(), 19);
        const QJsonArray rows = o.value(QStringLiteral("rows")).toArray();
        // The segments after the failing one are listed as well, and the totals cover all five: 40
        // + 60 + 50 + 50 + 50 = 250 m and 1 + 0.5 + 3 × 0.6 = 3.3 ha.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(o.value(QStringLiteral("edt_TotalPipeLength")).toString(), QStringLiteral("250.00"));
        QCOMPARE(o.value(QStringLiteral("edt_TotalAreaNum")).toString(), QStringLiteral("3.3000"));
        const QJsonArray second = rows.at(1).toArray();
        // The mean is weighted by area over this segment and those above it: (1 × 0.9 + 0.5 × 0.5)
        // / 1.5 = 0.767.
        QCOMPARE(second.at(C::MeanRunoff).toString(), QStringLiteral("0.767"));
        QCOMPARE(second.at(C::Slope).toString(), QStringLiteral("2.0")); // the default slope
        QVERIFY(!second.at(C::Capacity).toString().isEmpty());
        QCOMPARE(rows.at(0).toArray().at(C::Material).toString(),
                 QStringLiteral("混凝土管")); // the default material
        QCOMPARE(rows.at(4).toArray().at(C::Material).toString(), QStringLiteral("PE<&>管"));
        // The third segment fails while its pipe is being sized: the design flow is already there,
        // the velocity is not. The fourth was never reached, so even its intensity is empty.
        QVERIFY(!rows.at(2).toArray().at(C::DesignFlow).toString().isEmpty());
        QVERIFY(rows.at(2).toArray().at(C::Velocity).toString().isEmpty());
        QVERIFY(rows.at(3).toArray().at(C::Intensity).toString().isEmpty());

        // What stays written is in the segment file and the workbook.
        SegmentTable saved;
        // The run was given "saved.dat", but the file is found as "saved.txt": the segment file,
        // like the workbook, gets its own suffix.
        LoadDetailData(saved, dir.filePath(QStringLiteral("saved.txt")));
        // The header row counts, so five segments make six rows.
        QCOMPARE(saved.rowCount(), 6);
        for (int row = 1; row <= 5; ++row) {
            QStringList cells;
            for (const QJsonValue &v : rows.at(row - 1).toArray())
                cells << v.toString();
            // The JSON output and the segment file must agree in each cell, including the empty
            // ones after the failure.
            QCOMPARE(saved.rowCells(row), cells);
        }
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("book.xlsx"))));

        // The saved file runs again as input, printed as a table.
        const CliRun again = runCli({dir.filePath(QStringLiteral("saved.txt")), QStringLiteral("--province"),
                                     QStringLiteral("测试省"), QStringLiteral("--city"),
                                     QStringLiteral("测试市"), QStringLiteral("--catalogue"), kDetailDb,
                                     QStringLiteral("--material-index"), QStringLiteral("1")});
        // The file already holds the materials and slopes filled in by the first run, so the
        // second stops at the same segment with the same code although other defaults are given.
        QCOMPARE(again.code, 7);
        QVERIFY(again.out.startsWith(QStringLiteral("管段编号  管段长度m")));
        QVERIFY(again.out.contains(QStringLiteral("管段总长度：250.00 m")));
        QVERIFY(again.out.contains(QStringLiteral("区域总面积：3.3000 ha")));
    }

    // In an automatic city the segments' return periods choose their formulas: the workbook names
    // the one formula used with its title, or says they were chosen per segment, lists them below
    // the table by letter and gives each segment its letter in the column "公式".
    void automaticCityNamesTheFormulasUsed_data()
    {
        // Each row of this test gives the return periods of the segments in order; the number of
        // periods sets the number of segments.
        QTest::addColumn<QStringList>("periods");
        QTest::addColumn<QString>("formulaLine");
        QTest::addColumn<QStringList>("segmentsOfEach"); // empty: no list
        QTest::addColumn<QStringList>("letters");
        QTest::newRow("one formula")
            << QStringList{"3", "3"}
            << QStringLiteral("  暴雨强度公式: %1（2022 中心城区 P=3年） ").arg(kGuangzhou3) << QStringList{}
            << QStringList{};
        // The first and third segments share the formula for P = 3 and the second gets another
        // one. The formulas are lettered in the order in which the segments first need them, so
        // the letters run A, B, A.
        QTest::newRow("P=3 and the interval formula")
            << QStringList{"3", "4", "3"} << QStringLiteral("  暴雨强度公式: 按各管段重现期自动选用公式 ")
            << QStringList{"1-2、3-4", "2-3"} << QStringList{"A", "B", "A"};
    }
    void automaticCityNamesTheFormulasUsed()
    {
        QFETCH(QStringList, periods);
        QFETCH(QString, formulaLine);
        QFETCH(QStringList, segmentsOfEach);
        QFETCH(QStringList, letters);
        QTemporaryDir dir;
        QByteArray csv = "管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n";
        // Material and slope stay empty in each line, so they come from the command's option and
        // default; the lines differ in their return period alone.
        for (const QString &p : periods)
            csv += "40,0.5," + p.toUtf8() + ",0.6,,\n";
        const QString csvPath = dir.filePath(QStringLiteral("line.csv"));
        WriteAll(csvPath, csv);
        const QString book = dir.filePath(QStringLiteral("line.xlsx"));
        const CliRun r =
            runCli({csvPath, QStringLiteral("--province"), QStringLiteral("广东"), QStringLiteral("--city"),
                    QStringLiteral("广州（中心城区）"), QStringLiteral("--catalogue"), kBuiltIn,
                    QStringLiteral("--material-index"), QStringLiteral("8"), QStringLiteral("--xlsx"), book});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QJsonObject wb = readWorkbook(book);
        QCOMPARE(wb.value(QStringLiteral("fixed")).toArray().at(7).toString(), formulaLine);
        const int n = int(periods.size());
        const QJsonObject rows = wb.value(QStringLiteral("rows")).toObject();
        // Reads column A of a sheet row. The list below the table puts its whole text there, so
        // the same helper serves the heading and the formula lines.
        auto textAt = [&rows](int row) {
            return rows.value(QString::number(row))
                .toObject()
                .value(QStringLiteral("values"))
                .toArray()
                .at(0)
                .toString();
        };
        if (segmentsOfEach.isEmpty()) {
            // With a single formula the sheet ends at the last segment and keeps its 19 columns,
            // the same layout as in a city without an automatic choice.
            QCOMPARE(wb.value(QStringLiteral("maxRow")).toInt(), 13 + n);
            QCOMPARE(
                rows.value(QStringLiteral("14")).toObject().value(QStringLiteral("values")).toArray().size(),
                19); // no column of letters
            return;
        }
        // The header ends at row 13; then come n segments, an empty row, the heading and one row
        // per formula. With three segments and two formulas that is 13 + 3 + 1 + 1 + 2 = 20:
        // heading in row 18, A in row 19, B in row 20.
        QCOMPARE(wb.value(QStringLiteral("maxRow")).toInt(), 13 + n + 1 + 1 + int(segmentsOfEach.size()));
        QCOMPARE(textAt(13 + n + 2), QStringLiteral("各管段所用暴雨强度公式："));
        QCOMPARE(textAt(13 + n + 3), QStringLiteral("  A: %1（2022 中心城区 P=3年）    管段：%2")
                                         .arg(kGuangzhou3, segmentsOfEach.at(0)));
        // The text of the interval formula is not repeated here. It is enough that it differs from
        // the one for P = 3 and that the line names the right segment.
        const QString interval = textAt(13 + n + 4);
        QVERIFY2(interval.startsWith(QStringLiteral("  B: q=")) && !interval.contains(kGuangzhou3) &&
                     interval.endsWith(QStringLiteral("）    管段：") + segmentsOfEach.at(1)),
                 qPrintable(interval));
        // The letters stand in column T, the first value of each pair, with their heading in row
        // 13 beside the other column headings.
        const QJsonObject columnT = wb.value(QStringLiteral("columnsTandAD")).toObject();
        auto letterAt = [&columnT](int row) {
            return columnT.value(QString::number(row)).toArray().at(0).toString();
        };
        QCOMPARE(letterAt(13), QStringLiteral("公式"));
        for (int k = 0; k < n; ++k)
            QCOMPARE(letterAt(14 + k), letters.at(k));
        // The print area must widen to column T and reach the last formula line, or a printout
        // would lose the letters or the list. The + 4 counts the empty row, the heading and two
        // formulas, so it holds for this data row alone.
        QVERIFY(wb.value(QStringLiteral("printArea"))
                    .toString()
                    .endsWith(QStringLiteral("$T$%1").arg(13 + n + 4)));
    }

    // 北京（I区） with t1 = 5 min: the first segment's duration takes the formula for t ≤ 5 min,
    // the others the one above. The sheet and the workbook list both by letter and mark each
    // segment with its own; the workbook's title block and design parameters are filled from the
    // options and the calculation.
    void beijingSegmentsUseTwoFormulas()
    {
        QTemporaryDir dir;
        const QString csvPath = dir.filePath(QStringLiteral("line.csv"));
        // The first segment's duration is t1 itself, 5 minutes, which still falls under t ≤ 5. The
        // second adds the flow time in the pipe above and is past the limit, and so is the third.
        // Materials and slopes are left to the defaults.
        WriteAll(csvPath, "管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n40,0.5,3,0.6,,\n60,0.5,"
                          "3,0.6,,\n50,0.8,3,0.6,,\n");
        const QString book = dir.filePath(QStringLiteral("line.xlsx"));
        const QString pdf = dir.filePath(QStringLiteral("line.pdf"));
        const CliRun r = runCli({csvPath,
                                 QStringLiteral("--province"),
                                 QStringLiteral("北京"),
                                 QStringLiteral("--city"),
                                 QStringLiteral("北京（I区）"),
                                 QStringLiteral("--t1"),
                                 QStringLiteral("5"),
                                 QStringLiteral("--catalogue"),
                                 kBuiltIn,
                                 QStringLiteral("--xlsx"),
                                 book,
                                 QStringLiteral("--pdf"),
                                 pdf,
                                 QStringLiteral("--project"),
                                 QStringLiteral("滨河路<雨水>工程"),
                                 QStringLiteral("--designer"),
                                 QStringLiteral("王工"),
                                 QStringLiteral("--checker"),
                                 QStringLiteral("李工"),
                                 QStringLiteral("--date"),
                                 QStringLiteral("2026-12-31")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString a = QStringLiteral("A: q=1558(1+0.955lgP)/(t+5.551)^0.835 (L/s.ha)（2016 t≤5min）");
        const QString b =
            QStringLiteral("B: q=2719(1+0.96lgP)/(t+11.591)^0.902 (L/s.ha)（2016 5<t≤1440min）");

        // "-layout" keeps the cells of a table row on one text line, which the search below relies
        // on, and "-" sends the text to standard output. The test needs pdftotext to be installed.
        const ProgramRun text =
            RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QCOMPARE(text.code, 0);
        QVERIFY2(text.out.contains(a) && text.out.contains(b), qPrintable(text.out));
        const QStringList lines = text.out.split(QLatin1Char('\n'));
        const QStringList expected{QStringLiteral("1-2"), QStringLiteral("2-3"), QStringLiteral("3-4")};
        for (int k = 0; k < 3; ++k) {
            // The space after the name makes sure that the whole first cell matches and not just
            // its beginning. The letter has to be the last thing on that line, since its column is
            // the last of the table.
            const auto row = std::find_if(lines.begin(), lines.end(), [&](const QString &l) {
                return l.trimmed().startsWith(expected.at(k) + QLatin1Char(' '));
            });
            QVERIFY2(row != lines.end(), qPrintable(expected.at(k)));
            QVERIFY2(row->trimmed().endsWith(QLatin1Char(' ') + QString(k == 0 ? u'A' : u'B')),
                     qPrintable(*row));
        }
        QVERIFY(text.out.contains(QStringLiteral("公式")));

        const QJsonObject wb = readWorkbook(book);
        const QJsonObject rows = wb.value(QStringLiteral("rows")).toObject();
        auto textAt = [&rows](int row) {
            return rows.value(QString::number(row))
                .toObject()
                .value(QStringLiteral("values"))
                .toArray()
                .at(0)
                .toString();
        };
        // Three segments end in row 16, so the formula lines stand in rows 19 and 20, after the
        // empty row and the heading.
        QCOMPARE(textAt(19), QStringLiteral("  ") + a + QStringLiteral("    管段：1-2"));
        QCOMPARE(textAt(20), QStringLiteral("  ") + b + QStringLiteral("    管段：2-3、3-4"));
        const QJsonObject columnT = wb.value(QStringLiteral("columnsTandAD")).toObject();
        QStringList letters;
        for (int row : {14, 15, 16})
            letters << columnT.value(QString::number(row)).toArray().at(0).toString();
        QCOMPARE(letters, (QStringList{"A", "B", "B"}));

        // The title block and the design parameters.
        QTemporaryDir copy;
        // The expected values are read from the catalogue itself and so stay right when its pipes
        // or its date change. Opening a copy keeps the built file out of reach of whatever opening
        // may do to it.
        const QString path = copy.filePath(QStringLiteral("storm.db"));
        QVERIFY(QFile::copy(kBuiltIn, path));
        FormulaCatalogue db;
        QVERIFY(db.Open(path).ok());
        // The run named no material, so the default applies, the eighth of the list (index 7). Its
        // largest size is the diameter limit expected in the workbook.
        const std::optional<PipeRow> pipe = db.Pipe(db.LoadPipeList().value(7));
        QVERIFY(pipe && !pipe->sizes.empty());
        double largest = 0;
        for (const auto &size : pipe->sizes)
            largest = std::max(largest, size.first);
        const QJsonArray fixed = wb.value(QStringLiteral("fixed")).toArray();
        // Compared with threeSegmentsReadBack(), the project name is put in front, and the date
        // and both names replace the blanks. The company was not given and keeps its blank.
        QVERIFY2(fixed.at(1).toString().startsWith(QStringLiteral(
                     "工程名称:滨河路<雨水>工程    编制单位:         股份有限公司    编制日期:2026-12-31     "
                     "计算人:王工     复核:李工  ")),
                 qPrintable(fixed.at(1).toString()));
        QCOMPARE(fixed.at(4).toString(),
                 QStringLiteral("  默认重现期P(年): P=3年    地面集水时间t1(分钟): 5  "));
        QVERIFY(
            fixed.at(5).toString().endsWith(QStringLiteral("圆管最大直径(毫米) :") + FormatGeneral(largest)));
        QCOMPARE(fixed.at(6).toString(),
                 QStringLiteral("  地区: 北京-北京（I区）      默认管材: %1    数据库日期: %2")
                     .arg(db.LoadPipeList().value(7), db.DataUpdateDate()));
        // Without this check the comparison above would also pass if the date were missing in both
        // places.
        QVERIFY(!db.DataUpdateDate().isEmpty());
    }

    // The window exports a table that may have been loaded or changed since its calculation: the
    // formulas it names, found again from the table's return periods and confluence times, are
    // those the calculation used.
    void formulasFoundAgainAreThoseCalculated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("storm.db"));
        QVERIFY(QFile::copy(kBuiltIn, path));
        FormulaCatalogue db;
        QVERIFY(db.Open(path).ok());
        StormCalcEngine engine;
        // The engine works on the attached catalogue, so the catalogue is opened first, then
        // attached, and the city is selected last. db has to outlive the engine's use of it.
        engine.AttachCatalogue(&db);
        const QString province = QStringLiteral("广东"), city = QStringLiteral("广州（中心城区）");
        engine.SelectCity(province, city);
        CalcRequest request;
        request.mode = CalcMode::OutdoorDetailed;
        request.fields.EditStormTime = QStringLiteral("10");
        request.fields.EditHengGuanPoDu = QStringLiteral("3");
        request.btn_StormTime = TraitsOf(CalcMode::OutdoorDetailed).btn_StormTime;
        request.btn_HengGuanPoDu = TraitsOf(CalcMode::OutdoorDetailed).btn_HengGuanPoDu;
        request.province = province;
        request.city = city;
        SegmentTable table;
        // Return periods 2, 4.5, 2 and 50: the first and third segments must share a formula and
        // the other two differ from it and from each other, which makes three formulas for four
        // segments.
        LoadSegmentCsvBytes(table,
                            "管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n40,1,2,0.6,,\n60,1,4."
                            "5,0.6,,\n50,1,2,0.6,,\n"
                            "50,1,50,0.6,,\n",
                            QStringLiteral("line.csv"), db.LoadPipeList(), db.LoadPipeList().value(7),
                            QStringLiteral("3"));
        DetailTotals totals;
        const DetailCalcOutcome outcome = MyCalcFuncDetail(table, totals, engine, request);
        QCOMPARE(int(outcome.status), int(DetailCalcStatus::Ok));
        QCOMPARE(outcome.segmentFormulas.size(), 4);
        QCOMPARE(outcome.segmentFormulas.at(0), outcome.segmentFormulas.at(2));
        // The set drops repeated texts. Together with the comparison above it shows that the
        // choice follows the return period and not the position of the segment.
        QCOMPARE(QSet<QString>(outcome.segmentFormulas.begin(), outcome.segmentFormulas.end()).size(), 3);
        // Works from the calculated table, since the confluence times take part in the choice, and
        // must give the same texts in the same order, one per segment.
        QCOMPARE(SegmentFormulasOf(table, engine, request), outcome.segmentFormulas);
        // Asking for the formulas changes nothing a calculation gives.
        SegmentTable again = table;
        DetailTotals againTotals;
        MyCalcFuncDetail(again, againTotals, engine, request);
        // Had the search left another formula selected in the engine, the second calculation could
        // give another intensity. The last segment is compared, with the return period furthest
        // from the others.
        QCOMPARE(again.cell(4, SegmentColumn::Intensity), table.cell(4, SegmentColumn::Intensity));
    }

    // CSV as spreadsheets and editors save it: GBK or UTF-8 without BOM, units in the header names
    // written differently or left out, full-width commas, tabs.
    void csvAsSavedElsewhere_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error"); // start of the message; empty: one segment of 40 m, 混凝土管, P 3
        const QString header = QStringLiteral("管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\r\n");
        const QString row = QStringLiteral("40,1,3,0.9,混凝土管,2\r\n");
        QTest::newRow("gbk") << ToGbk(header + row) << QString();
        QTest::newRow("utf-8 without bom") << (header + row).toUtf8() << QString();
        QTest::newRow("units in brackets")
            << QStringLiteral("管段长度(m),本段面积（ha）,重现期[年],径流系数,管道材质,管道坡度（‰）\n40,1,3,"
                              "0.9,混凝土管,2\n")
                   .toUtf8()
            << QString();
        // This header has spaces around a name and ends in a bare line feed while the row ends in
        // CRLF, so trimming and mixed line ends are covered as well.
        QTest::newRow("units left out")
            << ToGbk(QStringLiteral("管段长度, 本段面积 ,重现期,径流系数,管道材质,管道坡度\n") + row)
            << QString();
        QTest::newRow("full-width commas") << QStringLiteral("管段长度m，本段面积ha，重现期Y，径流系数，管道"
                                                             "材质，管道坡度‰\n40，1，3，0.9，混凝土管，2\n")
                                                  .toUtf8()
                                           << QString();
        QTest::newRow("tabs") << ToGbk(QString(header + row).replace(QLatin1Char(','), QLatin1Char('\t')))
                              << QString();
        // A unit may be missing or written differently, but a wrong one must be refused: otherwise
        // 40 km would be taken for 40 m.
        QTest::newRow("another unit")
            << (QString(header).replace(QStringLiteral("长度m"), QStringLiteral("长度km")) + row).toUtf8()
            << QStringLiteral("文件“line.csv”的标题行缺少列“管段长度m”");
        QTest::newRow("neither utf-8 nor gbk")
            << (ToGbk(header) + "40,1,3,0.9,\xFF\xFF,2\r\n")
            << QStringLiteral("文件“line.csv”既不是UTF-8文本，也不是GBK文本：第 2 行不是有效的 GBK 文本");
    }
    void csvAsSavedElsewhere()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        SegmentTable t;
        try {
            LoadSegmentCsvBytes(t, bytes, QStringLiteral("line.csv"), {QStringLiteral("混凝土管")},
                                QStringLiteral("混凝土管"), QStringLiteral("3"));
            // QVERIFY2 returns and does not throw, so a failure here is not caught below and
            // mistaken for an error of the reader.
            QVERIFY2(error.isEmpty(), "read without error");
        } catch (const RlError &e) {
            QVERIFY2(!error.isEmpty() && e.message().startsWith(error), qPrintable(e.message()));
            return;
        }
        QCOMPARE(t.segmentCount(), 1);
        // The cells hold the table's own format and not the text of the file: 40 becomes "40.00"
        // and 3 becomes "3.0".
        QCOMPARE(t.cell(1, C::Length), QStringLiteral("40.00"));
        QCOMPARE(t.cell(1, C::Material), QStringLiteral("混凝土管"));
        QCOMPARE(t.cell(1, C::ReturnPeriod), QStringLiteral("3.0"));
    }

    // A segment file saved by another editor as UTF-8 without BOM is read as UTF-8 and written back
    // in it, byte for byte; a GBK file stays GBK.
    void segmentFileWrittenBackInItsEncoding_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::newRow("utf-8 without bom") << true;
        QTest::newRow("gbk") << false;
    }
    void segmentFileWrittenBackInItsEncoding()
    {
        QFETCH(bool, utf8);
        QTemporaryDir dir;
        const QString gbkPath = dir.filePath(QStringLiteral("gbk.txt"));
        // Saved without naming an encoding, the file is GBK. The UTF-8 case is made from those
        // same bytes, so the two rows differ in nothing but the encoding.
        SaveDetailData(threeSegments(), gbkPath);
        QFile gbkFile(gbkPath);
        QVERIFY(gbkFile.open(QIODevice::ReadOnly));
        const QByteArray gbk = gbkFile.readAll();
        const QByteArray before = utf8 ? FromGbk(gbk).toUtf8() : gbk;
        // Guards the set-up: the material name must be found in the encoding under test, or both
        // rows might silently test the same bytes.
        QVERIFY(
            before.contains(utf8 ? QStringLiteral("混凝土管").toUtf8() : ToGbk(QStringLiteral("混凝土管"))));
        const QString path = dir.filePath(QStringLiteral("line.txt"));
        QFile in(path);
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write(before);
        in.close();
        SegmentTable t;
        // Starts with a value that neither row expects, so a load that failed to report the
        // encoding would be noticed.
        TextEncoding encoding = TextEncoding::Utf16BeBom;
        LoadDetailData(t, path, &encoding);
        QCOMPARE(t.cell(1, C::Material), QStringLiteral("混凝土管"));
        QCOMPARE(encoding, utf8 ? TextEncoding::Utf8 : TextEncoding::Gbk);
        SaveDetailData(t, path, encoding);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The whole file is compared, so a byte order mark added on writing, or a cell formatted
        // anew, would fail here.
        QCOMPARE(in.readAll(), before);
    }

    // A segment file keeping its conditions (天津, its second formula, t1 7, slope 2.5, HDPE, by
    // the inner diameter) is calculated under them when no place is named: as the same file
    // without them with those options; a named option wins; a named place takes the options alone.
    void cliTakesTheSavedContext_data()
    {
        QTest::addColumn<QStringList>("withContext");
        QTest::addColumn<QStringList>("asOptions");
        // "--inner" is a switch and takes no value. "--formula" counts within the city's list,
        // unlike the formula number kept in the file, which is the catalogue's own.
        const QStringList saved{"--province", "天津",           "--city", "天津",    "--formula",
                                "2",          "--t1",           "7",      "--slope", "2.5",
                                "--material", "HDPE双壁波纹管", "--inner"};
        QTest::newRow("saved context") << QStringList{} << saved;
        QTest::newRow("an option wins")
            << QStringList{"--t1", "9", "--formula", "1"}
            << QStringList{"--province", "天津",           "--city", "天津",    "--formula",
                           "1",          "--t1",           "9",      "--slope", "2.5",
                           "--material", "HDPE双壁波纹管", "--inner"};
        // With a place named, both runs get the same options, and the file's conditions must have
        // no effect.
        QTest::newRow("a place named") << QStringList{"--province", "天津", "--city", "天津"}
                                       << QStringList{"--province", "天津", "--city", "天津"};
    }
    void cliTakesTheSavedContext()
    {
        QFETCH(QStringList, withContext);
        QFETCH(QStringList, asOptions);
        QTemporaryDir dir;
        const QString fixture = QStringLiteral(RL_FIXTURES "/detail/segments_with_context.txt");
        const QString plain = dir.filePath(QStringLiteral("plain.txt"));
        QStringList lines = ReadTextFile(fixture, 1 << 20).lines;
        // The conditions are the last line of the fixture. Taking that line off gives the same
        // segments without them, and the check makes sure that no segment was cut instead.
        QVERIFY(lines.takeLast().startsWith(QStringLiteral("管线计算条件,")));
        WriteTextFile(plain, lines);
        const QStringList common{QStringLiteral("--catalogue"), kBuiltIn, QStringLiteral("--json")};
        const CliRun kept = runCli(QStringList{fixture} + withContext + common);
        const CliRun given = runCli(QStringList{plain} + asOptions + common);
        QVERIFY2(kept.code == 0, qPrintable(kept.err));
        QCOMPARE(kept.out, given.out);
        // The conditions change the results, so the comparison above tells them apart.
        const CliRun defaults = runCli(QStringList{plain, "--province", "天津", "--city", "天津"} + common);
        // When no place is named, the saved conditions must lead to other results than the
        // defaults. When one is named, the conditions are ignored and the output must equal that
        // of the defaults, so the expected answer turns round.
        QCOMPARE(kept.out != defaults.out, !withContext.contains(QStringLiteral("--province")));

        // Without a place and without conditions in the file: the place is asked for, as ever.
        const CliRun none = runCli(QStringList{plain} + common);
        QCOMPARE(none.code, 2);
        QVERIFY2(none.err.startsWith(QStringLiteral("需要 --province 和 --city")), qPrintable(none.err));
    }

    // "--out" keeps what the run used: the place, the formula by id and title, t1, slope,
    // material, the inner-diameter tick, the file's default P (or the mode's); calculating the
    // written file again gives the same table.
    void cliOutKeepsTheRunsContext()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out.txt"));
        const QString fixture = QStringLiteral(RL_FIXTURES "/detail/segments_with_context.txt");
        const CliRun first =
            runCli({fixture, QStringLiteral("--catalogue"), kBuiltIn, QStringLiteral("--slope"),
                    QStringLiteral("4"), QStringLiteral("--out"), out, QStringLiteral("--json")});
        QVERIFY2(first.code == 0, qPrintable(first.err));
        SegmentTable t;
        std::optional<DetailLineContext> kept;
        LoadDetailData(t, out, nullptr, &kept);
        QVERIFY(kept.has_value());
        // The fields in order: province, city, formula number and title, default return period,
        // t1, material, slope, inner diameter. The formula is number 7 here although it is the
        // second of the city's list, so it can be found again if the list's order changes. The
        // slope is the 4 given as an option.
        DetailLineContext expected{
            QStringLiteral("天津"),           QStringLiteral("天津"), QStringLiteral("7"),
            QStringLiteral("2016 II区"),      QStringLiteral("5"),    QStringLiteral("7"),
            QStringLiteral("HDPE双壁波纹管"), QStringLiteral("4"),    true};
        QCOMPARE(*kept, expected);
        // No slope is given this time. The outputs can match only if the 4 was taken from the
        // written file.
        const CliRun again = runCli({out, QStringLiteral("--catalogue"), kBuiltIn, QStringLiteral("--json")});
        QCOMPARE(again.out, first.out);

        // A CSV line has no file of its own: the mode's default P and the options' conditions.
        const QString csv = dir.filePath(QStringLiteral("line.csv"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n40,0.5,3,0.6,,\n");
        f.close();
        const CliRun fromCsv =
            runCli({csv, QStringLiteral("--province"), QStringLiteral("广东"), QStringLiteral("--city"),
                    QStringLiteral("广州（中心城区）"), QStringLiteral("--catalogue"), kBuiltIn,
                    QStringLiteral("--out"), out});
        QVERIFY2(fromCsv.code == 0, qPrintable(fromCsv.err));
        LoadDetailData(t, out, nullptr, &kept);
        // Formula number and title stay empty, as the city chooses its formulas by return period
        // and none was named. The return period, t1, material and slope are the defaults, since
        // the command line gives none of them.
        expected = {QStringLiteral("广东"),
                    QStringLiteral("广州（中心城区）"),
                    QString(),
                    QString(),
                    QStringLiteral("3"),
                    QStringLiteral("10"),
                    QStringLiteral("钢筋混凝土管"),
                    QStringLiteral("3.0"),
                    false};
        QCOMPARE(*kept, expected);
    }

    // A saved formula the city holds no longer is named, and nothing is calculated.
    void cliSavedFormulaGone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gone.txt"));
        QStringList lines =
            ReadTextFile(QStringLiteral(RL_FIXTURES "/detail/segments_with_context.txt"), 1 << 20).lines;
        // Just the number changes and the title stays, so the message can quote both. It also
        // shows that the formula is looked up by number and not found again by its title.
        lines.last().replace(QStringLiteral("公式编号=7"), QStringLiteral("公式编号=999"));
        WriteTextFile(path, lines);
        const CliRun r = runCli({path, QStringLiteral("--catalogue"), kBuiltIn});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(),
                 QStringLiteral("出错：数据文件记下的公式“2016 II区”（编号999）在天津的公式中已没有"));
        // Nothing is printed, so the run did not quietly fall back on another formula of the city.
        QVERIFY(r.out.isEmpty());
    }

    void cliErrors_data()
    {
        // Each row gives the extra options, the CSV text, the whole message and the exit code.
        // "%1" in a message stands for the path of the CSV file, which is not known until the test
        // has made its folder.
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("csvText");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("code");
        const QString good = QStringLiteral(
            "管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n40,1,3,0.9,混凝土管,2\n");
        // A bad option value ends with code 2; errors in the data, the material or the calculation
        // end with 1.
        QTest::newRow("t1") << QStringList{"--t1", "abc", "--material-index", "1"} << good
                            << "出错：[地面集水t1(分钟)]数值有误，请检查！" << 2;
        QTest::newRow("material") << QStringList{"--material", "木管"} << good << "出错：没有管道材质“木管”"
                                  << 1;
        QTest::newRow("csv column") << QStringList{"--material-index", "1"}
                                    << QStringLiteral("管段长度m,本段面积ha\n1,2\n")
                                    << "出错：文件“%1”的标题行缺少列“重现期Y”" << 1;
        QTest::newRow("csv value")
            << QStringList{"--material-index", "1"}
            << QStringLiteral(
                   "管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n40,x,3,0.9,混凝土管,2\n")
            << "出错：第2行：[汇水面积]数值有误，请检查！" << 1;
        // A row of another length than the header, and a return period not above zero, are named
        // with their line.
        QTest::newRow("row short of a field")
            << QStringList{"--material-index", "1"}
            << QStringLiteral("管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n40,1,3,0.9,混凝土管,"
                              "2\n40,1,3,0.9,混凝土管\n")
            << "出错：第3行有5项，与标题行的6项不符，请检查！" << 1;
        QTest::newRow("row with a field too many")
            << QStringList{"--material-index", "1"}
            << QStringLiteral(
                   "管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n40,1,3,0.9,混凝土管,2,7\n")
            << "出错：第2行有7项，与标题行的6项不符，请检查！" << 1;
        QTest::newRow("P 0")
            << QStringList{"--material-index", "1"}
            << QStringLiteral(
                   "管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n40,1,0,0.9,混凝土管,2\n")
            << "出错：第2行：[重现期]数值有误，请检查！" << 1;
        QTest::newRow("P -2")
            << QStringList{"--material-index", "1"}
            << QStringLiteral(
                   "管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n40,1,-2,0.9,混凝土管,2\n")
            << "出错：第2行：[重现期]数值有误，请检查！" << 1;
        QTest::newRow("length -50")
            << QStringList{"--material-index", "1"}
            << QStringLiteral(
                   "管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n-50,1,3,0.9,混凝土管,2\n")
            << "出错：第2行：[管段长度]数值有误，请检查！" << 1;
        QTest::newRow("area -1")
            << QStringList{"--material-index", "1"}
            << QStringLiteral(
                   "管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n50,-1,3,0.9,混凝土管,2\n")
            << "出错：第2行：[汇水面积]数值有误，请检查！" << 1;
        // A failure of the calculation names its cell on the next line.
        QTest::newRow("cell")
            << QStringList{"--material-index", "1"}
            << QStringLiteral(
                   "管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n40,0,3,0.9,混凝土管,2\n"
                   "40,0,3,0.9,混凝土管,2\n")
            << "出错：管段\"2-3\"的本段面积与转输面积之和为0，无法计算平均径流系数\n第2行 本段面积ha" << 1;
    }
    void cliErrors()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, csvText);
        QFETCH(QString, message);
        QFETCH(int, code);
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("in.csv"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(csvText.toUtf8());
        f.close();
        const CliRun r = runCli(QStringList{csv, QStringLiteral("--province"), QStringLiteral("测试省"),
                                            QStringLiteral("--city"), QStringLiteral("测试市"),
                                            QStringLiteral("--catalogue"), kDetailDb} +
                                extra);
        QCOMPARE(r.code, code);
        // The path is filled in just where the marker stands, because QString::arg() warns when a
        // text has no place for its argument.
        QCOMPARE(r.err.trimmed(), message.contains(QLatin1String("%1")) ? message.arg(csv) : message);
        // A run that fails this way prints no partial table, so a script reading standard output
        // gets nothing it could take for a result.
        QVERIFY(r.out.isEmpty());
    }
};

// Runs without a graphical application object, so no display is needed. The include below brings
// in the code moc generates for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDetailExport)
#include "test_detail_export.moc"
