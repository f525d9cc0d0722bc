// The JSON text writer against Qt's own: random objects built both ways give the same bytes
// (members in key order, numbers as QJsonValue keeps them, strings escaped as the writer escapes
// them, DEL and C1 controls escaped after), and the text reads back as the same object.
#include "common/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <limits>

namespace
{
// Qt's text of the object, with DEL and the C1 controls escaped as the program writes them.
QByteArray qtText(const QJsonObject &o)
{
    // The expected side goes through the program's own JsonControlsEscaped, so this comparison
    // alone does not pin that function; controlsEscaped() below holds literal bytes for it.
    // Compact leaves out line breaks and indentation, without which a byte comparison would not be
    // possible.
    return JsonControlsEscaped(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The values sit on edges of the escaping and of UTF-8: controls with a short escape and without
// one, 0x7F and 0x80 where one byte becomes two, 0x7FF and 0x800 where two become three, 0x9F and
// 0xA0 on either side of the end of C1. The last four are surrogate halves drawn one at a time, so
// a text may hold a true pair, such as 0xD83D then 0xDE00, or an unpaired half.
const char16_t kChars[] = {u'a',   u'Z',   u'0',   u' ',   u'"',   u'\\', u'/',  0x01,  0x08,
                           0x09,   0x0A,   0x0C,   0x0D,   0x1F,   0x7E,  0x7F,  0x80,  0x85,
                           0x9F,   0xA0,   0xE9,   0x7FF,  0x800,  u'雨', u'量', u'（', 0xFFFD,
                           0xFFFF, 0xE000, 0xD83D, 0xDE00, 0xDC00, 0xD800};

QString randomText(QRandomGenerator &g, int maxLength)
{
    QString s;
    // bounded() excludes its upper limit, so the + 1 makes maxLength itself possible; 0 gives an
    // empty text.
    const int n = int(g.bounded(maxLength + 1));
    for (int i = 0; i < n; ++i)
        s += QChar(kChars[g.bounded(int(std::size(kChars)))]);
    return s;
}

double randomNumber(QRandomGenerator &g)
{
    // 9007199254740992 is 2^53, above which a double can no longer hold every whole number: the
    // next one up is 9007199254740994. NaN and infinity have no JSON form, and Qt writes them as
    // null.
    static const double edges[] = {0.0,
                                   -0.0,
                                   1.0,
                                   -3.0,
                                   0.1,
                                   2.5,
                                   1e6,
                                   1e15,
                                   1e16,
                                   9007199254740991.0,
                                   9007199254740992.0,
                                   9007199254740994.0,
                                   -9007199254740992.0,
                                   1e21,
                                   1e-7,
                                   123456.789,
                                   std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::denorm_min(),
                                   std::nan(""),
                                   std::numeric_limits<double>::infinity()};
    switch (g.bounded(4)) {
    case 0:
        return edges[g.bounded(int(std::size(edges)))];
    case 1:
        return double(qint64(g.generate64()) >> g.bounded(64)); // whole numbers of every size
    case 2:
        // Gives 0 to 10000 with at most two decimals: 0.1234567 becomes 123457 and then 1234.57.
        return std::round(g.generateDouble() * 1e6) / 100; // figures as a report prints them
    default: {
        // Any 64 bits are taken as a double, which reaches exponents, subnormals and NaNs that the
        // other cases hardly touch. The bits are copied with memcpy because reading them through a
        // cast pointer would be undefined.
        const quint64 bits = g.generate64();
        double d = 0;
        memcpy(&d, &bits, sizeof d);
        return d;
    }
    }
}
} // namespace

class TestJsonText : public QObject
{
    Q_OBJECT

    // Fills both objects with the same members; nested objects to depth 2.
    void fill(QRandomGenerator &g, JsonObjectText &text, QJsonObject &qt, int depth)
    {
        // From 0 to 11 members, so empty objects occur at each depth. A key drawn twice replaces
        // the earlier value, and both sides have to agree on that.
        const int members = int(g.bounded(12));
        for (int i = 0; i < members; ++i) {
            // Keys of the program's kind (ASCII and CJK, as the record fields), some given twice.
            static const QString keys[] = {QStringLiteral("id"),       QStringLiteral("exit"),
                                           QStringLiteral("A_重现期"), QStringLiteral("A_降雨历时"),
                                           QStringLiteral("AllData"),  QStringLiteral("report"),
                                           QStringLiteral("P"),        QStringLiteral("hang-slope"),
                                           QStringLiteral("管段"),     QStringLiteral("")};
            // One key in three is random. The surrogate halves are taken out of keys, though not
            // out of values: an unpaired half is replaced in UTF-8, so two different keys could
            // end up as the same text.
            const QString key = g.bounded(3) == 0 ? randomText(g, 4)
                                                        .remove(QChar(0xD83D))
                                                        .remove(QChar(0xDE00))
                                                        .remove(QChar(0xDC00))
                                                        .remove(QChar(0xD800))
                                                  : keys[g.bounded(int(std::size(keys)))];
            // Nesting is the seventh choice. At depth 2 only 0 to 5 can be drawn, so default is
            // out of reach and the recursion ends.
            switch (g.bounded(depth < 2 ? 7 : 6)) {
            case 0: {
                const QString s = randomText(g, 12);
                text.insert(key, s);
                qt.insert(key, s);
                break;
            }
            case 1: {
                const double d = randomNumber(g);
                text.insert(key, d);
                qt.insert(key, d);
                break;
            }
            case 2: {
                // The 32 random bits are read as a signed number, so about half of the values are
                // negative.
                const int n = int(g.generate());
                text.insert(key, n);
                qt.insert(key, n);
                break;
            }
            case 3: {
                const bool b = g.bounded(2);
                text.insert(key, b);
                qt.insert(key, b);
                break;
            }
            case 4: {
                const QJsonValue v =
                    g.bounded(2) ? QJsonValue() : QJsonValue(QJsonArray{1, randomText(g, 3), 2.5});
                text.insert(key, v);
                qt.insert(key, v);
                break;
            }
            case 5: {
                // A number handed over as a QJsonValue, held as a double or as a 64-bit integer.
                const QJsonValue v = g.bounded(2) ? QJsonValue(randomNumber(g))
                                                  : QJsonValue(qint64(g.generate64()) >> g.bounded(64));
                text.insert(key, v);
                qt.insert(key, v);
                break;
            }
            default: {
                JsonObjectText innerText;
                QJsonObject innerQt;
                // The inner pair is filled before it is inserted, since a QJsonObject goes in by
                // value and would not show members added to innerQt later.
                fill(g, innerText, innerQt, depth + 1);
                text.insert(key, innerText);
                qt.insert(key, innerQt);
            }
            }
        }
    }

  private Q_SLOTS:
    void sameBytesAsQt()
    {
        // The constant seed gives the same objects on each run. One generator serves all the
        // rounds, so the object of a reported round depends on the draws of the rounds before it.
        QRandomGenerator g(17);
        for (int round = 0; round < 3000; ++round) {
            JsonObjectText text;
            QJsonObject qt;
            fill(g, text, qt, 0);
            const QByteArray expected = qtText(qt);
            QVERIFY2(text.toJson() == expected,
                     qPrintable(QStringLiteral("round %1\nqt:   %2\nours: %3")
                                    .arg(round)
                                    .arg(QString::fromUtf8(expected), QString::fromUtf8(text.toJson()))));
            // Compared with the parsed text and not with qt itself, because the text loses things
            // qt still holds: a NaN comes back as null, and an unpaired surrogate half comes back
            // replaced.
            QVERIFY2(text.toObject() == QJsonDocument::fromJson(expected).object(),
                     qPrintable(QString::number(round)));
        }
    }

    void controlsEscaped()
    {
        JsonObjectText o;
        o.insert(QStringLiteral("t"), QStringLiteral("a\x7f\u0085\u00a0\r\n\"\\"));
        QCOMPARE(o.toJson(), QByteArray("{\"t\":\"a\\u007f\\u0085\xc2\xa0\\r\\n\\\"\\\\\"}"));
        QVERIFY(o.contains(QStringLiteral("t")));
        QVERIFY(!o.contains(QStringLiteral("u")));
        QCOMPARE(JsonObjectText().toJson(), QByteArray("{}"));
    }
};

QTEST_GUILESS_MAIN(TestJsonText)
#include "test_jsontext.moc"
