// Parts of the main window on their own: the settings file, the help pictures, the fraction
// display and the list row height.
#include "app/help/HelpPictures.h"
#include "app/window/AppSettings.h"
#include "app/window/CataloguePanel.h"
#include "app/window/FormulaFractionWidget.h"
#include "app/window/StartupFolders.h"
#include "common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

// QTest keeps each data column as a meta-type value, so FractionTexts is declared as one here to
// pass through addColumn and QFETCH.
Q_DECLARE_METATYPE(FractionTexts)

class TestGuiParts : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Each call replaces the same options.ini in the shared folder, so one settings file exists at
    // a time and a path from an earlier call then names the new content. The QFile closes on
    // return, so the bytes are on disk before the caller loads them.
    QString writeIni(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("options.ini"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qWarning("cannot write %s", qPrintable(path));
        f.write(bytes);
        return path;
    }

  private Q_SLOTS:
    void missingFileGivesDefaults()
    {
        // No test creates none.ini, so load() runs against an absent file and must leave usable
        // defaults. The two positions differ: 0 for the formula, -1 for the pipe.
        AppSettings s(m_dir.filePath(QStringLiteral("none.ini")));
        s.load();
        QVERIFY(s.showAreaPicture);
        QCOMPARE(s.last.mode, std::optional(CalcMode::RoofSingleOutlet));
        QCOMPARE(s.last.formulaIndex, 0);
        QCOMPARE(s.last.pipeIndex, -1);
        QVERIFY(s.last.province.isEmpty());
    }

    // Each row writes only some of the keys; the columns for the others hold the defaults, so a
    // row also shows that one bad value does not disturb its neighbours.
    void unreadableValuesFallBack_data()
    {
        QTest::addColumn<QByteArray>("ini");
        // QFETCH must name exactly this type. std::optional(CalcMode::X) deduces it, while the
        // empty case has to spell it out because it has no value to deduce from.
        QTest::addColumn<std::optional<CalcMode>>("mode");
        QTest::addColumn<int>("formula");
        QTest::addColumn<int>("pipe");
        QTest::addColumn<bool>("area");
        // Text that is no number, or an empty value, gives the default of its own key: formula 0,
        // pipe -1, mode RoofSingleOutlet. The word "yes" leaves the picture option on.
        QTest::newRow("not numbers")
            << QByteArray(
                   "[LASTDATA]\n公式编号=x\n管材序号=二\n计算类型序号=\n[OPTIONS]\n显示适用范围图示=yes\n")
            << std::optional(CalcMode::RoofSingleOutlet) << 0 << -1 << true;
        // A readable number outside the modes is not treated like unreadable text: 5 gives an
        // empty optional, whereas the blank value in the row above gives RoofSingleOutlet.
        QTest::newRow("mode out of range")
            << QByteArray("[LASTDATA]\n计算类型序号=5\n") << std::optional<CalcMode>() << 0 << -1 << true;
        // Any negative position becomes -1, so the formula ends at -1 here and not at its default
        // 0.
        QTest::newRow("negative positions") << QByteArray("[LASTDATA]\n公式编号=-4\n管材序号=-9\n")
                                            << std::optional(CalcMode::RoofSingleOutlet) << -1 << -1 << true;
        // Section names match in any case, and blanks around both key and value are dropped: " 4"
        // is read as 4, which is OutdoorDetailed.
        QTest::newRow("CRLF, BOM, blanks, case")
            << QByteArray(
                   "\xEF\xBB\xBF[options]\r\n 显示适用范围图示 = 0 \r\n[lastdata]\r\n计算类型序号= 4\r\n")
            << std::optional(CalcMode::OutdoorDetailed) << 0 << -1 << false;
        QTest::newRow("any non-zero is true") << QByteArray("[OPTIONS]\n显示适用范围图示=2\n")
                                              << std::optional(CalcMode::RoofSingleOutlet) << 0 << -1 << true;
    }
    void unreadableValuesFallBack()
    {
        QFETCH(QByteArray, ini);
        QFETCH(std::optional<CalcMode>, mode);
        QFETCH(int, formula);
        QFETCH(int, pipe);
        QFETCH(bool, area);
        AppSettings s(writeIni(ini));
        s.load();
        QCOMPARE(s.last.mode, mode);
        QCOMPARE(s.last.formulaIndex, formula);
        QCOMPARE(s.last.pipeIndex, pipe);
        QCOMPARE(s.showAreaPicture, area);
    }

    // Saving writes plain lines, keeps what it does not know, and reads back what it wrote.
    void saveKeepsUnknownAndRoundTrips()
    {
        // The seed mixes a comment, a known key with an old value, an unknown key and an unknown
        // section. It has no [OPTIONS], so saving has to add that section for the picture setting.
        const QString path = writeIni("; kept comment\n[LASTDATA]\n省=旧省\n其他键=保留\n[自定义]\nx=1\n");
        AppSettings s(path);
        s.load();
        s.last.province = QStringLiteral("四川");
        // The blank inside the name must survive, since trimming on reading concerns the ends of a
        // value only.
        s.last.city = QStringLiteral("成 都");
        s.last.fields.EditRepeatYear = QStringLiteral(" 2.50 ");
        s.last.mode = CalcMode::OutdoorEstimate;
        s.last.pipeIndex = 7;
        s.showAreaPicture = false;
        s.save();

        // The raw text is checked apart from AppSettings, because reading back alone would not
        // notice lost comments or unknown keys. The search is by substring, so the order of lines
        // is left open.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (const char *line : {"; kept comment", "省=四川", "其他键=保留", "[自定义]", "x=1", "管材序号=7",
                                 "计算类型序号=3", "[OPTIONS]", "显示适用范围图示=0"})
            QVERIFY2(text.contains(QString::fromUtf8(line)), line);
        // The new value must replace the old line; a second 省 line added beside it would pass the
        // checks above but fail here.
        QVERIFY(!text.contains(QStringLiteral("旧省")));

        // A fresh object is used so that the values can only come from the file, not from the
        // memory of the one that saved.
        AppSettings back(path);
        back.load();
        QCOMPARE(back.last.province, QStringLiteral("四川"));
        QCOMPARE(back.last.city, QStringLiteral("成 都"));
        QCOMPARE(back.last.fields.EditRepeatYear, QStringLiteral("2.50")); // values are read trimmed
        QCOMPARE(back.last.mode, std::optional(CalcMode::OutdoorEstimate));
        QCOMPARE(back.last.pipeIndex, 7);
        QVERIFY(!back.showAreaPicture);
    }

    // A file saved by an ANSI editor (GBK), with any line ends or a second BOM, keeps every
    // setting; saving writes it back as UTF-8 with nothing lost, including what this version does
    // not know.
    void settingsReadInAnyEncodingAndLineEnd_data()
    {
        QTest::addColumn<QByteArray>("ini");
        const QString text =
            QStringLiteral("; 备注\n[LASTDATA]\n省=四川\n市=成都\n计算类型序号=3\n未知键=保留值\n"
                           "[OPTIONS]\n显示适用范围图示=0\n");
        // Line ends are changed in the QString before encoding, so the GBK and UTF-8 rows carry
        // the same characters and differ only in bytes.
        QString crlf = text;
        crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        QString cr = text;
        cr.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        QTest::newRow("GBK, LF") << ToGbk(text);
        QTest::newRow("GBK, CR LF") << ToGbk(crlf);
        QTest::newRow("GBK, CR only") << ToGbk(cr);
        QTest::newRow("UTF-8, CR only") << cr.toUtf8();
        QTest::newRow("UTF-8 BOM, CR LF") << QByteArray("\xEF\xBB\xBF") + crlf.toUtf8();
        // The first section is UTF-8 and the second GBK, so no single encoding chosen for the
        // whole file could read both 省 and the picture option.
        QTest::newRow("UTF-8 with GBK lines added")
            << QStringLiteral("; 备注\n[LASTDATA]\n省=四川\n市=成都\n计算类型序号=3\n未知键=保留值\n")
                       .toUtf8() +
                   ToGbk(QStringLiteral("[OPTIONS]\n显示适用范围图示=0\n"));
        // A BOM stands at the start, before [OPTIONS] and before the key under it. One left in
        // place would become part of the name and keep it from matching. Line ends also change
        // from LF to CR LF halfway.
        QTest::newRow("BOM again mid-file")
            << QByteArray(
                   "\xEF\xBB\xBF; 备注\n[LASTDATA]\n省=四川\n市=成都\n计算类型序号=3\n未知键=保留值\n") +
                   QByteArray("\xEF\xBB\xBF[OPTIONS]\r\n\xEF\xBB\xBF显示适用范围图示=0\r\n");
    }
    void settingsReadInAnyEncodingAndLineEnd()
    {
        QFETCH(QByteArray, ini);
        const QString path = writeIni(ini);
        for (int round = 0; round < 2; ++round) {
            AppSettings s(path);
            s.load();
            QCOMPARE(s.last.province, QStringLiteral("四川"));
            QCOMPARE(s.last.city, QStringLiteral("成都"));
            QCOMPARE(s.last.mode, std::optional(CalcMode::OutdoorEstimate));
            QVERIFY(!s.showAreaPicture);
            s.save(); // the first round rewrites the file as read, the second reads that back
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // hasError() tells something only after decode() has run. The decoder drops a BOM at the
        // very start by default, so the U+FEFF check below finds those further in. The U+FFFD
        // check finds characters lost while loading and then saved as valid UTF-8, which
        // hasError() cannot see.
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString written = utf8.decode(bytes);
        QVERIFY(!utf8.hasError());
        QVERIFY(!written.contains(QChar(0xFFFD)));
        QVERIFY(!written.contains(QChar(0xFEFF)));
        for (const char *line : {"; 备注", "未知键=保留值", "省=四川", "[OPTIONS]", "显示适用范围图示=0"})
            QVERIFY2(written.contains(QString::fromUtf8(line)), line);
    }

    // Text fields keep a CR or LF inside their value through saving and reading, and lines this
    // version does not know keep their line breaks however often the file is saved.
    void settingsRoundTripKeepsLineBreaks()
    {
        // A lone CR counts as one line break and CR LF as one. "z=3\r\r\r\n" is therefore CR, CR,
        // CR LF: three breaks, saved as three LF, as the byte checks below expect.
        const QString path = writeIni("[LASTDATA]\n; a\r\r\rb\n[自定义]\nx=1\r\r\ry=2\nz=3\r\r\r\n");
        AppSettings s(path);
        s.load();
        s.sheetInfo.project = QStringLiteral("滨河路\r二期\r\r\n\"段\"\\ \\n");
        s.sheetInfo.designer = QStringLiteral("\"张\"");
        // The sheet details are written by saveSheetInfo(), while the loop below uses save();
        // values must stay readable after either.
        s.saveSheetInfo();
        QByteArray first;
        for (int round = 0; round < 3; ++round) {
            AppSettings back(path);
            back.load();
            QCOMPARE(back.sheetInfo.project, s.sheetInfo.project);
            QCOMPARE(back.sheetInfo.designer, s.sheetInfo.designer);
            back.save();
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            // The first round's output becomes the reference, so the comparison has force from the
            // second round on: saving again must not change a byte, or line breaks could grow or
            // shrink with each save.
            if (round == 0)
                first = bytes;
            QCOMPARE(bytes, first);
            QVERIFY(bytes.contains("; a\n\n\nb\n"));
            QVERIFY(bytes.contains("x=1\n\n\ny=2\nz=3\n\n\n"));
        }
    }

    void saveWithoutModeLeavesStoredMode()
    {
        const QString path = writeIni("[LASTDATA]\n计算类型序号=2\n");
        AppSettings s(path);
        s.load();
        // An empty mode must leave the stored 2 alone. Writing a default instead would show up, as
        // it would read back as RoofSingleOutlet and not RoofSeveralOutlets.
        s.last.mode.reset(); // no mode button selected
        s.save();
        AppSettings back(path);
        back.load();
        QCOMPARE(back.last.mode, std::optional(CalcMode::RoofSeveralOutlets));
    }

    void unwritableFileIsReported()
    {
        // The parent folders do not exist, so save() must throw rather than return quietly. The
        // macro also accepts types derived from std::exception.
        AppSettings s(m_dir.filePath(QStringLiteral("no/such/folder/options.ini")));
        QVERIFY_THROWS_EXCEPTION(std::exception, s.save());
    }

    // Every picture holds its content at its own size in a legible font, and nothing meant for the
    // reviewers of the content (marks, "to be checked" notes) is shown.
    void helpPicturesFitAndShowOnlyVerifiedContent()
    {
        QCOMPARE(HelpPages().size(), 8);
        // Ordered by tag: the entry for tag n is at index n - 1.
        const QList<QSize> sizes{{426, 309}, {385, 231}, {409, 55},  {370, 141},
                                 {395, 272}, {362, 39},  {446, 517}, {409, 192}};
        for (int tag = 1; tag <= 8; ++tag) {
            const HelpPage *page = HelpPageForTag(tag);
            // A failed QVERIFY leaves the test function, so a null page is not dereferenced below.
            QVERIFY(page);
            QCOMPARE(page->size, sizes[tag - 1]);
            // The scale multiplies the pixel size: tag 1 at 426 x 309 must give an image of 852 x
            // 618.
            const HelpRender r = RenderHelpPicture(*page, 2.0);
            QVERIFY2(r.fits, qPrintable(QString::number(tag)));
            QVERIFY(r.fontPixels >= 11);
            QCOMPARE(r.image.size(), page->size * 2);
            // Text can sit in a block or in its table rows, so both are gathered before searching
            // for the marks.
            QStringList texts;
            for (const HelpBlock &b : page->blocks) {
                texts << b.text;
                for (const QStringList &row : b.rows)
                    texts << row;
            }
            const QString all = texts.join(QLatin1Char('\n'));
            for (const char *mark : {"⚠", "核对", "核实", "未能", "正本", "转引", "转述", "考试题"})
                QVERIFY2(!all.contains(QString::fromUtf8(mark)),
                         qPrintable(QStringLiteral("tag %1: %2").arg(tag).arg(QString::fromUtf8(mark))));
            // Something was drawn: the picture is not blank.
            int dark = 0;
            // Every second pixel in both directions is sampled, which is enough to tell text from
            // a blank page; each one darker than mid grey adds 1.
            for (int y = 0; y < r.image.height(); y += 2)
                for (int x = 0; x < r.image.width(); x += 2)
                    dark += qGray(r.image.pixel(x, y)) < 128;
            QVERIFY(dark > 50);
        }
        QVERIFY(!HelpPageForTag(0));
        QVERIFY(!HelpPageForTag(9));
    }

    // Base and exponent together stand centred under the numerator, also after a resize.
    void fractionDenominatorCentred_data()
    {
        QTest::addColumn<FractionTexts>("texts");
        QTest::addColumn<int>("width");
        QTest::newRow("style one") << FractionTexts{"q=", "2011(1+0.811lgP)", "(t+8)", "0.711", "(L/s.ha)"}
                                   << 233;
        QTest::newRow("wide panel") << FractionTexts{"i=", "10.5(1+0.6lnP)", "(t-2)", "0.75", "(mm/min)"}
                                    << 420;
        // With an empty exponent its advance is 0, so the base alone has to be centred.
        QTest::newRow("free form") << FractionTexts{"q=", "167(1+lg(P))", "(t+5)", "", "(L/s.ha)"} << 233;
    }
    void fractionDenominatorCentred()
    {
        QFETCH(FractionTexts, texts);
        QFETCH(int, width);
        FormulaFractionWidget w;
        // The text is set at width 233 and the widget resized afterwards. Only the 420 row really
        // changes width, so that row shows that the layout follows a resize.
        w.resize(233, 46);
        w.setFraction(texts);
        w.resize(width, 46);
        // The parts are found by object name, so renaming them in the widget makes these pointers
        // null.
        auto *top = w.findChild<QLabel *>(QStringLiteral("LabelFormulaTop"));
        auto *base = w.findChild<QLabel *>(QStringLiteral("LabelFormulaBottom1"));
        auto *exponent = w.findChild<QLabel *>(QStringLiteral("LabelFormulaBottom2"));
        QCOMPARE(top->text(), texts.numerator);
        QCOMPARE(top->height(), 46 / 2 - 1);
        const int w1 = QFontMetrics(base->font()).horizontalAdvance(texts.base);
        const int w2 = QFontMetrics(exponent->font()).horizontalAdvance(texts.exponent);
        QCOMPARE(exponent->x(), base->x() + base->width()); // the exponent starts right after the base
        // The base text is taken to end at its label's right edge, so it starts w1 before that
        // edge, and half of w1 + w2 further on is the centre. For example x 50, width 60, w1 40
        // and w2 20 give text from 70 to 130 and a centre of 100.
        const double denominatorCentre = base->x() + base->width() - w1 + (w1 + w2) / 2.0;
        const double numeratorCentre = top->x() + top->width() / 2.0;
        // Label positions are whole pixels while the centres may be halves, hence the tolerance of
        // one pixel.
        QVERIFY2(qAbs(denominatorCentre - numeratorCentre) <= 1.0,
                 qPrintable(QStringLiteral("%1 vs %2").arg(denominatorCentre).arg(numeratorCentre)));
    }

    void plainTextHidesFraction()
    {
        FormulaFractionWidget w;
        w.resize(233, 46);
        // isVisible() is false for children of a window that is not shown. Without this the hidden
        // checks would pass for the wrong reason and the later visible check would fail.
        w.show();
        w.setFraction({"q=", "1000", "(t+10)", "0.7", "(L/s.ha)"});
        w.setPlainText(QStringLiteral("没有对应的公式"));
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("PanelMid"))->isVisible());
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("LabelFormulaLeft"))->isVisible());
        QCOMPARE(w.plainText(), QStringLiteral("没有对应的公式"));
        // Going back needs no new setFraction(): this call shows the parts again and empties the
        // plain text.
        w.showFractionParts();
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("PanelMid"))->isVisible());
        QVERIFY(w.plainText().isEmpty());
    }

    // The area-picture folder is seeded from an installed update only when it is missing.
    void seedPictureFolder_data()
    {
        QTest::addColumn<bool>("resExists");
        QTest::addColumn<bool>("updateRes");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<bool>("updateLeft");
        // After a copy the whole update folder is gone; in the other two rows it stays. The last
        // row still expects a res folder, created without pictures.
        QTest::newRow("res missing, update has pictures") << false << true << true << false;
        QTest::newRow("res present") << true << true << false << true;
        QTest::newRow("res missing, no update pictures") << false << false << false << true;
    }
    void seedPictureFolder()
    {
        QFETCH(bool, resExists);
        QFETCH(bool, updateRes);
        QFETCH(bool, copied);
        QFETCH(bool, updateLeft);
        // Each row gets its own folder, since a res left by an earlier row would change the case
        // being tested.
        QTemporaryDir exe;
        const QString base = exe.path() + QLatin1Char('/');
        // The update folder exists in every row, so its absence afterwards can only come from the
        // seeding.
        QDir().mkpath(base + QStringLiteral("update"));
        if (updateRes) {
            QDir().mkpath(base + QStringLiteral("update/res/四川"));
            // The file object lives in this block, so the picture is written and closed before
            // SeedPictureFolder handles it.
            QFile f(base + QStringLiteral("update/res/四川/成都.jpg"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("jpeg");
        }
        if (resExists)
            QDir().mkpath(base + QStringLiteral("res"));
        SeedPictureFolder(base);
        QVERIFY(QFileInfo(base + QStringLiteral("res")).isDir());
        QCOMPARE(QFile::exists(base + QStringLiteral("res/四川/成都.jpg")), copied);
        QCOMPARE(QFileInfo::exists(base + QStringLiteral("update")), updateLeft);
    }

    // The height is one and a half times the font size, with halves going to the even number. Font
    // 11 tells this from rounding up, which would give 17; fonts 13 and 9 tell it from cutting
    // off, which would give 19 and 13.
    void listRowHeight_data()
    {
        QTest::addColumn<int>("font");
        QTest::addColumn<int>("row");
        QTest::newRow("window font") << 12 << 18;
        QTest::newRow("half to even, down") << 11 << 16; // 16.5
        QTest::newRow("half to even, up") << 13 << 20;   // 19.5
        QTest::newRow("odd") << 9 << 14;                 // 13.5
    }
    void listRowHeight()
    {
        QFETCH(int, font);
        QFETCH(int, row);
        QCOMPARE(ListRowHeight(font), row);
    }
};

// The widget, font and picture tests need the application object this macro creates. It runs the
// private slots as tests, using each _data slot only to supply rows for the test of that name.
QTEST_MAIN(TestGuiParts)
#include "test_gui_parts.moc"
