// The curves window's exports: the plot as a picture, the table as CSV or workbook, and the
// table on the clipboard.
#include "app/tools/CurvesWindow.h"

#include "calc/IntensityTable.h"
#include "common/Error.h"
#include "output/IntensityTableXlsx.h"

#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsEllipseItem>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgGenerator>

// Like the two table exports below, this reads the unit when called, so the text follows the unit
// selected at that moment.
void CurvesWindow::copyTable()
{
    QApplication::clipboard()->setText(m_table->tabText(unit()));
}

// Draws into memory and writes the file only when the picture is complete, so a failed encoding
// leaves the target untouched. A path ending in ".svg" gives vector output; any other gives PNG.
void CurvesWindow::exportPlot(const QString &path)
{
    const bool svg = path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
    // Keeps the hover marker out of the picture; the next mouse move near a curve shows it again.
    m_marker->setVisible(false);
    const QSize size = m_view->size();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (svg) {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(m_chart->title());
        // Declared after the generator, so it is destroyed first and ends the drawing before the
        // buffer is closed and written.
        QPainter painter(&generator);
        m_view->render(&painter);
    } else {
        // Twice the screen's pixels, so the picture stays sharp in a report.
        QImage image(size * 2, QImage::Format_ARGB32);
        // A view of 480 × 360 gives an image of 960 × 720. The ratio of 2 lets render() keep
        // working in the view's own coordinates.
        image.setDevicePixelRatio(2);
        // A new image has undefined pixels, so it needs a background before drawing.
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            m_view->render(&painter);
        }
        if (!image.save(&buffer, "PNG"))
            throw RlError(QStringLiteral("无法生成PNG图片"));
    }
    buffer.close();
    WriteExportFile(path, bytes);
}

void CurvesWindow::exportTableCsv(const QString &path)
{
    WriteExportFile(path, m_table->csvBytes(unit()));
}

void CurvesWindow::exportTableXlsx(const QString &path)
{
    ExportIntensityTableXlsx(*m_table, unit(), path);
}

QString CurvesWindow::proposedName(const QString &what, const QString &suffix) const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // Names from the catalogue may hold characters a file name cannot.
    QString name = QStringLiteral("%1-%2 %3").arg(m_province, m_city, what);
    // Only the name is cleaned, before it joins the folder, so the folder's separators remain. A
    // city "A/B" becomes "A_B".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    return QDir(folder).filePath(name + suffix);
}

// kind is 0 for the plot, 1 for CSV and 2 for the workbook. It indexes the three arrays directly,
// so no other value may be passed.
void CurvesWindow::chooseAndExport(int kind)
{
    static const char *const captions[] = {"导出曲线图", "导出CSV", "导出xlsx"};
    static const char *const filters[] = {"PNG图片 (*.png);;SVG矢量图 (*.svg)", "CSV文件 (*.csv)",
                                          "Excel工作簿 (*.xlsx)"};
    static const char *const suffixes[] = {".png", ".csv", ".xlsx"};
    if (kind > 0 && m_table->points.empty()) {
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("表格是空的：请勾选重现期"));
        return;
    }
    const QString caption = QString::fromUtf8(captions[kind]);
    const QString proposed =
        proposedName(kind == 0 ? QStringLiteral("暴雨强度曲线") : QStringLiteral("暴雨强度表"),
                     QString::fromLatin1(suffixes[kind]));
    QString path;
    // When set, this function stands in for the file dialog; its path goes through the same suffix
    // rule below.
    if (fileChooser) {
        path = fileChooser(caption, proposed, QString::fromUtf8(filters[kind]));
    } else {
        QString selected;
        path = QFileDialog::getSaveFileName(this, caption, proposed, QString::fromUtf8(filters[kind]),
                                            &selected);
        // The chosen filter matters only when no suffix was typed: "plot" with the SVG filter
        // becomes "plot.svg".
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += selected.contains(QStringLiteral("*.svg")) ? QStringLiteral(".svg")
                                                               : QString::fromLatin1(suffixes[kind]);
    }
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A plot accepts only the two suffixes exportPlot() can produce, so "a.jpg" becomes
    // "a.jpg.png". A table keeps whatever suffix was typed and gets its own only if there is none.
    if (kind == 0 ? suffix != QLatin1String("png") && suffix != QLatin1String("svg") : suffix.isEmpty())
        path += QString::fromLatin1(suffixes[kind]);
    // Only RlError is turned into a message box; other exceptions pass on to the caller.
    try {
        if (kind == 0)
            exportPlot(path);
        else if (kind == 1)
            exportTableCsv(path);
        else
            exportTableXlsx(path);
    } catch (const RlError &e) {
        QMessageBox::critical(this, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    }
}
