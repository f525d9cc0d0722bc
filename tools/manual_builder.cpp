// Build-time tool: renders the user manual's Markdown source into the PDF "软件说明书.pdf".
//   rl_manual_builder SOURCE.md OUTPUT.pdf
// Lines starting with "<!-- example" carry the worked examples' command lines for the test that
// checks the manual's numbers against rainledger-cli; they are not printed.
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextStream>
#include <QTextTable>
#include <cstdio>

int main(int argc, char **argv)
{
    // No window is shown: fonts and layout only.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        fprintf(stderr, "usage: rl_manual_builder SOURCE.md OUTPUT.pdf\n");
        return 2;
    }
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QStringList lines;
    for (const QString &line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("<!-- example")))
            lines << line;

    QTextDocument doc;
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                      QStringLiteral("Microsoft YaHei")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);
    doc.setMarkdown(lines.join(QLatin1Char('\n')));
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

    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly)) {
        fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    {
        QPdfWriter pdf(&out);
        pdf.setTitle(QStringLiteral("澄川汛算通 软件说明书"));
        pdf.setCreator(QStringLiteral("RainLedger"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));
        pdf.setResolution(300);
        doc.print(&pdf); // numbers the pages at their foot
    }
    if (!out.commit()) {
        fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
