// Build-time tool: renders the user manual's Markdown source into the PDF "软件说明书.pdf".
//   rl_manual_builder SOURCE.md PICTURES_FOLDER CLI_PROGRAM OUTPUT.pdf
// Each worked example's block is replaced by what rainledger-cli prints for it now, so the
// manual's figures are the program's; the source quotes the lines the test holds it to.
// Pictures ("![caption](name.png)") are read from PICTURES_FOLDER (made by rl_manual_pictures) and
// drawn at one scale, the main window's picture a little narrower than the text.
// Lines starting with "<!-- example" carry the worked examples' command lines (and their input
// files); they are not printed.
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextStream>
#include <QTextTable>
#include <cstdio>

namespace
{

// The source without its markers, each "<!-- example: ARGS -->" block holding the program's
// output for ARGS, run in a folder that holds the "<!-- example-input: NAME -->" files.
bool WithProgramOutputs(const QStringList &source, const QString &cli, QStringList *lines)
{
    QTemporaryDir dir;
    static const QRegularExpression marker(QStringLiteral("^<!-- (example|example-input): (.*) -->$"));
    for (qsizetype i = 0; i < source.size(); ++i) {
        const auto m = marker.match(source[i].trimmed());
        if (!m.hasMatch()) {
            lines->append(source[i]);
            continue;
        }
        qsizetype open = i + 1;
        while (open < source.size() && !source[open].startsWith(QLatin1String("```")))
            ++open;
        qsizetype close = open + 1;
        while (close < source.size() && !source[close].startsWith(QLatin1String("```")))
            ++close;
        if (m.captured(1) == QLatin1String("example-input")) {
            QFile f(dir.filePath(m.captured(2).trimmed()));
            if (!f.open(QIODevice::WriteOnly) ||
                f.write((source.mid(open + 1, close - open - 1).join(QLatin1Char('\n')) + QLatin1Char('\n'))
                            .toUtf8()) < 0)
                return false;
            continue; // the input is printed as the source gives it
        }
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(cli, m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts));
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            fprintf(stderr, "the example \"%s\" failed: %s\n", qPrintable(m.captured(2)),
                    p.readAllStandardError().constData());
            return false;
        }
        QStringList printed = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        while (!printed.isEmpty() && printed.back().trimmed().isEmpty())
            printed.removeLast();
        lines->append(source.mid(i + 1, open - i)); // up to the opening fence
        lines->append(printed);
        i = close - 1; // the closing fence is copied next
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // No window is shown: fonts and layout only.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        fprintf(stderr, "usage: rl_manual_builder SOURCE.md PICTURES_FOLDER CLI_PROGRAM OUTPUT.pdf\n");
        return 2;
    }
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QStringList lines;
    if (!WithProgramOutputs(QString::fromUtf8(in.readAll()).split(QLatin1Char('\n')), args[3], &lines))
        return 1;

    QTextDocument doc;
    QFont font;
    // The sheet's font first: its glyphs map back to their characters, so text copied from the
    // PDF reads right (Noto CJK's shared radical glyphs come back as radicals).
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Noto Sans SC"), QStringLiteral("Microsoft YaHei")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);
    const QString markdown = lines.join(QLatin1Char('\n'));
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)"));
    QMap<QString, QImage> pictures;
    for (const auto &m : picture.globalMatch(markdown)) {
        const QImage image(args[2] + QLatin1Char('/') + m.captured(1));
        if (image.isNull()) {
            fprintf(stderr, "cannot read the picture %s\n", qPrintable(m.captured(1)));
            return 1;
        }
        pictures.insert(m.captured(1), image);
    }
    doc.setMarkdown(markdown);
    // After the Markdown: reading it clears the document's resources.
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        doc.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    // Code blocks (command lines, quoted reports) wrap at the page edge instead of running off it.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().nonBreakableLines()) {
            QTextCursor c(b);
            QTextBlockFormat f = b.blockFormat();
            f.setNonBreakableLines(false);
            c.setBlockFormat(f);
        }
    }
    // Tables read better with some air in their cells and a light grid across the page width.
    for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame)) {
            QTextTableFormat f = table->format();
            f.setCellPadding(4);
            f.setCellSpacing(0);
            f.setBorder(1);
            f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            f.setBorderBrush(QColor(0x90, 0x90, 0x90));
            f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            table->setFormat(f);
        }
    }
    doc.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("澄川汛算通 软件说明书"));

    QSaveFile out(args[4]);
    if (!out.open(QIODevice::WriteOnly)) {
        fprintf(stderr, "cannot write %s\n", qPrintable(args[4]));
        return 1;
    }
    {
        QPdfWriter pdf(&out);
        // QTextDocument::print lays the text out in the writer's pixels, inside 2 cm margins of
        // its own; the widest picture (the main window) takes 85 % of that width.
        const double margin = 2 / 2.54 * 300;
        pdf.setTitle(QStringLiteral("澄川汛算通 软件说明书"));
        pdf.setCreator(QStringLiteral("RainLedger"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));
        pdf.setResolution(300);
        const double textWidth = pdf.width() - 2 * margin;
        int widest = 1;
        for (const QImage &image : pictures)
            widest = std::max(widest, image.width());
        const double scale = 0.85 * textWidth / widest;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.charFormat().isImageFormat())
                    continue;
                QTextImageFormat f = fragment.charFormat().toImageFormat();
                const QImage image = pictures.value(f.name());
                f.setWidth(image.width() * scale);
                f.setHeight(image.height() * scale);
                QTextCursor c(&doc);
                c.setPosition(fragment.position());
                c.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                c.setCharFormat(f);
            }
        doc.print(&pdf); // numbers the pages at their foot
    }
    if (!out.commit()) {
        fprintf(stderr, "cannot write %s\n", qPrintable(args[4]));
        return 1;
    }
    return 0;
}
