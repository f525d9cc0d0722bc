// The formula picture: layout of the fraction read back from saved pictures' pixels, the save
// dialog's extension rule, the three file types and failures that must not touch a saved file.
#include "formula/FormulaPicture.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

namespace
{
bool dark(const QImage &img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 128;
}

// Leftmost and rightmost column with ink in rows [y0, y1), or {-1, -1}.
std::pair<int, int> inkColumns(const QImage &img, int y0, int y1)
{
    int left = -1, right = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = y0; y < y1; ++y)
            if (dark(img, x, y)) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return {left, right};
}

// Lowest row with ink in columns [x0, x1), or -1.
int inkBottom(const QImage &img, int x0, int x1, int y0)
{
    int bottom = -1;
    for (int y = y0; y < img.height(); ++y)
        for (int x = x0; x < x1; ++x)
            if (dark(img, x, y))
                bottom = y;
    return bottom;
}

const FormulaPictureTexts kWideTop{QStringLiteral("q="), QStringLiteral("2011(1+0.811lgP)"),
                                   QStringLiteral("(t+8)"), QStringLiteral("0.711"),
                                   QStringLiteral("(L/s.ha)")};
const FormulaPictureTexts kWideBottom{QStringLiteral("i="), QStringLiteral("16.7"),
                                      QStringLiteral("(t+12.5)"), QStringLiteral("0.7136"),
                                      QStringLiteral("(mm/min)")};
} // namespace

class TestFormulaPicture : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QImage saveAndRead(const FormulaPictureTexts &t, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        if (!SaveFormulaPicture(t, path, 1, &error))
            qWarning("%s", qPrintable(error));
        return QImage(path);
    }

    // The bar: two black rows (H/2 - 1 and H/2) over exactly W columns from x = wL + 4, white
    // just outside it; the denominator's ink is centred under the numerator's (or the reverse).
    void checkFraction(const FormulaPictureTexts &t, const QImage &img)
    {
        const FormulaPictureLayout l = MeasureFormulaPicture(t);
        QCOMPARE(img.size(), QSize(l.width, l.height));
        QCOMPARE(l.barLeft, l.wL + 4);
        QCOMPARE(l.W, std::max(l.wTop, l.wBase + l.wExp));
        const int y = l.height / 2;
        for (int row : {y - 1, y}) {
            int first = -1, count = 0;
            for (int x = l.barLeft - 1; x <= l.barRight; ++x)
                if (dark(img, x, row)) {
                    if (first < 0)
                        first = x;
                    ++count;
                }
            QCOMPARE(first, l.barLeft);
            QCOMPARE(count, l.W);
        }
        QVERIFY(!dark(img, l.barLeft + l.W / 2, y + 1));
        QVERIFY(!dark(img, l.barLeft + l.W / 2, y - 2));

        // Ink above and below the bar, only within the bar's span (the symbol and unit sit
        // beside it), centred on the bar's middle within a few pixels of glyph side bearing.
        const QImage mid = img.copy(l.barLeft, 0, l.W, img.height());
        const auto [topL, topR] = inkColumns(mid, 0, y - 2);
        const auto [denL, denR] = inkColumns(mid, y + 2, img.height());
        QVERIFY(topL >= 0 && denL >= 0);
        const double barMid = (l.W - 1) / 2.0;
        QVERIFY2(std::abs((topL + topR) / 2.0 - barMid) <= 3, "numerator not centred");
        QVERIFY2(std::abs((denL + denR) / 2.0 - barMid) <= 3, "denominator not centred");
        if (l.wTop > l.wDen)
            QVERIFY(topR - topL > denR - denL);
        else
            QVERIFY(denR - denL > topR - topL);
    }

  private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void numeratorWiderThanDenominator()
    {
        const FormulaPictureLayout l = MeasureFormulaPicture(kWideTop);
        QVERIFY(l.wTop > l.wDen);
        checkFraction(kWideTop, saveAndRead(kWideTop, QStringLiteral("top.png")));
    }

    void denominatorWiderThanNumerator()
    {
        const FormulaPictureLayout l = MeasureFormulaPicture(kWideBottom);
        QVERIFY(l.wDen > l.wTop);
        QCOMPARE(l.W, l.wDen);
        const QImage img = saveAndRead(kWideBottom, QStringLiteral("bottom.png"));
        checkFraction(kWideBottom, img);
        // The exponent starts where the base ends, on the base's top line but smaller: its ink
        // ends higher than the base's.
        QCOMPARE(l.expX, l.baseX + l.wBase);
        const int baseBottom = inkBottom(img, l.baseX, l.expX - 2, l.height / 2 + 2);
        const int expBottom = inkBottom(img, l.expX + 1, l.expX + l.wExp, l.height / 2 + 2);
        QVERIFY(expBottom > 0 && baseBottom > 0);
        QVERIFY2(expBottom < baseBottom, "exponent not raised");
    }

    // A free-form formula has no exponent: the denominator is the base alone, centred.
    void freeFormFormula()
    {
        const FormulaPictureTexts t{QStringLiteral("q="), QStringLiteral("167*A1*(1+C*lgP)"),
                                    QStringLiteral("(t+b)^n"), QString(), QStringLiteral("(L/s.ha)")};
        const FormulaPictureLayout l = MeasureFormulaPicture(t);
        QCOMPARE(l.wExp, 0);
        QCOMPARE(l.wDen, l.wBase);
        checkFraction(t, saveAndRead(t, QStringLiteral("free.png")));
    }

    // Symbol left of the bar, unit right of it, both on the middle line.
    void symbolAndUnitBesideTheBar()
    {
        const QImage img = saveAndRead(kWideTop, QStringLiteral("sides.png"));
        const FormulaPictureLayout l = MeasureFormulaPicture(kWideTop);
        const auto [symL, symR] = inkColumns(img.copy(0, 0, l.barLeft, img.height()), 0, img.height());
        QVERIFY(symL >= 3 && symR < l.barLeft);
        const QImage right = img.copy(l.barRight, 0, img.width() - l.barRight, img.height());
        const auto [unitL, unitR] = inkColumns(right, 0, img.height());
        QVERIFY(unitL > 0 && unitR < right.width() - 3);
    }

    void extensionRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("saved");
        QTest::newRow("type wins over typed extension") << "/tmp/公式.bmp"
                                                        << "*.png"
                                                        << "/tmp/公式.png";
        QTest::newRow("no extension gets the type's") << "/tmp/公式"
                                                      << "*.jpg"
                                                      << "/tmp/公式.jpg";
        QTest::newRow("only the last extension") << "/tmp/a.b.jpg"
                                                 << "*.bmp"
                                                 << "/tmp/a.b.bmp";
        QTest::newRow("dot in a folder name") << "/tmp/v1.2/公式"
                                              << "*.png"
                                              << "/tmp/v1.2/公式.png";
        QTest::newRow("same type unchanged") << "/tmp/x.png"
                                             << "*.png"
                                             << "/tmp/x.png";
    }
    void extensionRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, mask);
        QFETCH(QString, saved);
        QCOMPARE(ApplyPictureExtension(typed, mask), saved);
    }

    void proposedName()
    {
        QCOMPARE(ProposedPictureName(QStringLiteral("北京"), QStringLiteral("北京（I区）"),
                                     QStringLiteral("公式一"), 3),
                 QStringLiteral("暴雨强度公式(北京-北京（I区）-公式一).png"));
        QCOMPARE(ProposedPictureName(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), 1),
                 QStringLiteral("暴雨强度公式(a-b-c).bmp"));
    }

    // Each type is written in its own format (by content, not by name) and reads back at the
    // picture's size; the bitmap is 24 bits per pixel. Upper-case extensions count the same.
    void threeFileTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("bmp") << "f.bmp" << QByteArray("bmp");
        QTest::newRow("jpg") << "f.JPG" << QByteArray("jpeg");
        QTest::newRow("png") << "f.png" << QByteArray("png");
    }
    void threeFileTypes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        const QString path = m_dir.filePath(name);
        QString error;
        QVERIFY2(SaveFormulaPicture(kWideTop, path, 1, &error), qPrintable(error));
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), format);
        const QImage img = reader.read();
        const FormulaPictureLayout l = MeasureFormulaPicture(kWideTop);
        QCOMPARE(img.size(), QSize(l.width, l.height));
        QVERIFY(dark(img, l.barLeft + 1, l.height / 2)); // the bar survives compression
        if (format == "bmp") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray header = f.read(30);
            QCOMPARE(int(uchar(header[28])) | int(uchar(header[29])) << 8, 24);
        }
    }

    // Another extension writes nothing (as the dialog could not produce one) and is no failure.
    void otherExtensionWritesNothing()
    {
        const QString path = m_dir.filePath(QStringLiteral("f.gif"));
        QString error;
        QVERIFY(SaveFormulaPicture(kWideTop, path, 1, &error));
        QVERIFY(!QFile::exists(path));
    }

    // A folder that does not exist: false with a message naming the file; an existing picture
    // is never replaced by a half-written one.
    void writeFailure()
    {
        QString error;
        const QString path = m_dir.filePath(QStringLiteral("missing/f.png"));
        QVERIFY(!SaveFormulaPicture(kWideTop, path, 1, &error));
        QVERIFY(error.contains(path));
        QVERIFY(!QFile::exists(path));
    }

    // The HiDPI picture: twice the pixels, the same layout.
    void doubleScale()
    {
        const QImage one = DrawFormulaPicture(kWideTop, 1);
        const QImage two = DrawFormulaPicture(kWideTop, 2);
        QCOMPARE(two.size(), one.size() * 2);
        const FormulaPictureLayout l = MeasureFormulaPicture(kWideTop);
        QVERIFY(dark(two, 2 * l.barLeft, 2 * l.barY - 1));
        QVERIFY(!dark(two, 2 * l.barLeft - 1, 2 * l.barY - 1));
        QVERIFY(!dark(two, 2 * l.barRight, 2 * l.barY - 1));
    }
};

QTEST_MAIN(TestFormulaPicture)
#include "test_formulapicture.moc"
