// The design storm window's chart, table and exports.
#include "app/tools/DesignStormWindow.h"

#include "calc/DesignStorm.h"
#include "calc/IntensityTable.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "output/DesignStormText.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QValueAxis>
#include <cmath>

// Creates the chart and the table once, both empty; showStorm() and showMessage() later change
// only their contents. The column count is fixed here from HyetographHeader(), so the texts made
// for each step must keep to the same columns.
void DesignStormWindow::buildChartAndTable(QSplitter *splitter)
{
    // The view takes ownership of the chart and puts it into its own scene, which chartImage()
    // later renders from.
    m_chart = new QChart;
    m_chart->legend()->hide();
    m_view = new QChartView(m_chart, splitter);
    m_view->setObjectName(QStringLiteral("ChartDesignStorm"));
    m_view->setAccessibleName(QStringLiteral("设计暴雨雨型图"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(360, 260);
    m_grid = new QTableWidget(0, int(HyetographHeader().size()), splitter);
    m_grid->setObjectName(QStringLiteral("GridDesignStorm"));
    m_grid->setAccessibleName(QStringLiteral("设计暴雨雨型表"));
    m_grid->setHorizontalHeaderLabels(HyetographHeader());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The table view would copy its current cell: Ctrl+C there copies the whole table too.
    m_grid->installEventFilter(this);
    splitter->addWidget(m_view);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // The five columns of the table fit beside the chart without scrolling sideways.
    splitter->setSizes({720, 440});
}

// Sees the table's events before the table does. Returning true for the copy key stops it there,
// so the table cannot overwrite the clipboard with its current cell; everything else passes on.
bool DesignStormWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        copyTable();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

namespace
{

// A tick every 10, 30, 60 … minutes, so that at most eight labels show.
double tickMinutes(double duration)
{
    // Takes the first tick that gives no more than eight intervals; the label at 0 is in addition
    // to these. For 120 minutes, 10 gives 12 intervals and 15 gives 8, so the tick is 15; for 180
    // minutes it is 30, with 6 intervals.
    for (double tick : {10.0, 15.0, 30.0, 60.0, 120.0})
        if (duration / tick <= 8)
            return tick;
    // Reached for durations above 960 minutes, where even a tick of 120 gives more than eight
    // intervals: 1440 minutes get 6 intervals of 240.
    return 240;
}

} // namespace

// Draws m_storm into the chart, the table and the summary, replacing what they showed before.
// m_storm must be set, as it is dereferenced at once.
void DesignStormWindow::showStorm()
{
    const Hyetograph &h = *m_storm;
    // This deletes the old series too, so m_bars points to nothing valid until it is assigned a
    // few lines below. The axes are not removed with the series and need the loop that follows.
    m_chart->removeAllSeries();
    for (QAbstractAxis *axis : m_chart->axes()) {
        m_chart->removeAxis(axis); // gives the axis back to the caller
        delete axis;
    }
    m_bars = new QBarSeries;
    // A width of 1 fills the whole category, so neighbouring bars touch as the steps of a storm
    // do.
    m_bars->setBarWidth(1);
    auto *set = new QBarSet(QStringLiteral("雨强(mm/h)"));
    for (const HyetographStep &s : h.steps)
        set->append(s.iMmH);
    m_bars->append(set);
    m_chart->addSeries(m_bars);
    m_chart->setTitle(h.caption());
    // Bars stand at their index; the labels name the time in minutes at the bars' edges.
    auto *x = new QCategoryAxis;
    x->setTitleText(QStringLiteral("时间(min)"));
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const double tick = tickMinutes(h.duration);
    // The small tolerance keeps the last label when adding up ticks ends a hair above the
    // duration. Bar i covers i - 0.5 to i + 0.5, so with a step of 5 minutes the label 30 goes to
    // 30 / 5 - 0.5 = 5.5, the edge between bars 5 and 6.
    for (double t = 0; t <= h.duration + 1e-9; t += tick)
        x->append(FormatGeneral(t), t / h.step - 0.5);
    // Half a bar of room on each side shows the first and last bars whole: 24 steps give -0.5 to
    // 23.5.
    x->setRange(-0.5, double(h.steps.size()) - 0.5);
    auto *y = new QValueAxis;
    y->setTitleText(QStringLiteral("雨强(mm/h)"));
    // Leaves a tenth of the peak free above the highest bar before the range is rounded to even
    // tick values.
    y->setRange(0, h.peakMmH * 1.1);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%.0f"));
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    // A series can be attached only to axes its chart already holds, hence after both addAxis()
    // calls.
    m_bars->attachAxis(x);
    m_bars->attachAxis(y);

    // Surplus rows of a longer earlier storm disappear here, and setItem() below deletes the item
    // it replaces, so no old cell survives.
    m_grid->setRowCount(int(h.steps.size()));
    for (int r = 0; r < int(h.steps.size()); ++r) {
        const QStringList texts = HyetographStepTexts(h.steps[size_t(r)]);
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QTableWidgetItem(texts.at(c));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    }
    // Marks the row of the peak; table rows and storm steps share the same index.
    m_grid->selectRow(h.peakStep);
    QStringList summary;
    for (const QStringList &row : HyetographSummaryRows(h))
        summary << row.join(QStringLiteral("："));
    // The summary pairs share one line, the note on r gets the next, and each formula follows on a
    // line of its own.
    QString text = summary.join(QStringLiteral("    ")) + QLatin1Char('\n') + h.rNote();
    for (const QString &formula : h.formulas)
        text += QStringLiteral("\n公式：") + formula;
    m_summaryLabel->setText(text);
}

// Empties the chart and table and shows a text in the summary's place. It does not touch m_storm,
// on which copying and exporting depend, so the caller has to keep that in step.
void DesignStormWindow::showMessage(const QString &text)
{
    m_chart->removeAllSeries();
    for (QAbstractAxis *axis : m_chart->axes()) {
        m_chart->removeAxis(axis); // gives the axis back to the caller
        delete axis;
    }
    // The series was deleted by removeAllSeries() above, so the pointer must not be kept.
    m_bars = nullptr;
    m_chart->setTitle(QString());
    // Removes the rows only; the column headers stay for the next storm.
    m_grid->setRowCount(0);
    m_summaryLabel->setText(text);
}

// Draws the chart on screen at a fixed size into an image. Although const, it resizes the live
// chart for a moment and puts its geometry back before returning.
QImage DesignStormWindow::chartImage() const
{
    // A fixed shape, so the sheet's section looks the same whatever the window's size.
    const QSize size(900, 420);
    // 1800 by 840 pixels with a device pixel ratio of 2: painting still uses 900 by 420 units,
    // with twice the detail.
    QImage image(size * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QChart *chart = m_chart;
    // Taken before the resize, as it is the only record of the layout the window needs back.
    const QRectF was = chart->geometry();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QGraphicsScene *own = chart->scene();
    chart->resize(size);
    // The source rectangle is read after the resize, so it has the target's proportions and the
    // chart fills the image.
    own->render(&painter, QRectF(QPointF(0, 0), size), chart->sceneBoundingRect());
    chart->setGeometry(was);
    return image;
}

// Without a storm the clipboard keeps what it held.
void DesignStormWindow::copyTable()
{
    if (hasStorm())
        QApplication::clipboard()->setText(HyetographTabText(*m_storm));
}

// Like the three exports below, it dereferences m_storm without a test, so a storm must exist;
// chooseAndExport() checks that before it calls any of them.
void DesignStormWindow::exportCsv(const QString &path)
{
    WriteExportFile(path, HyetographCsvBytes(*m_storm));
}

void DesignStormWindow::exportXlsx(const QString &path)
{
    WriteExportFile(path, HyetographXlsxBytes(*m_storm));
}

void DesignStormWindow::exportSwmm(const QString &path)
{
    WriteExportFile(path, HyetographSwmmText(*m_storm).toUtf8());
}

void DesignStormWindow::exportTwoColumn(const QString &path)
{
    WriteExportFile(path, HyetographTwoColumnText(*m_storm).toUtf8());
}

// Runs an export from the file name to the error message. `kind` indexes the three arrays and
// selects the case in the switch, 0 to 3, so a new kind needs an entry in each of them.
void DesignStormWindow::chooseAndExport(int kind)
{
    static const char *const captions[] = {"导出CSV", "导出xlsx", "导出SWMM", "导出时间-雨强文本"};
    static const char *const filters[] = {"CSV文件 (*.csv)", "Excel工作簿 (*.xlsx)",
                                          "SWMM输入片段 (*.inp *.txt)", "文本文件 (*.txt *.dat)"};
    static const char *const suffixes[] = {".csv", ".xlsx", ".inp", ".txt"};
    if (!hasStorm()) {
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("还没有生成设计暴雨"));
        return;
    }
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // The replacement below must come before the name is joined to the folder: a city written A/B
    // would otherwise be read as a folder A, and now becomes A_B.
    QString name = QStringLiteral("%1-%2 设计暴雨 P%3").arg(m_province, m_city, FormatGeneral(m_storm->P));
    // Names from the catalogue may hold characters a file name cannot.
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    const QString suffix = QString::fromLatin1(suffixes[kind]);
    const QString proposed = QDir(folder).filePath(name + suffix);
    const QString caption = QString::fromUtf8(captions[kind]);
    QString path =
        fileChooser ? fileChooser(caption, proposed, QString::fromUtf8(filters[kind]))
                    : QFileDialog::getSaveFileName(this, caption, proposed, QString::fromUtf8(filters[kind]));
    if (path.isEmpty())
        return;
    // A name typed without an extension gets the one of the chosen kind: storm becomes storm.csv
    // for kind 0.
    if (QFileInfo(path).suffix().isEmpty())
        path += suffix;
    // Failures reported as RlError end in a message box, and the window stays usable with its
    // storm unchanged.
    try {
        switch (kind) {
        case 0:
            exportCsv(path);
            break;
        case 1:
            exportXlsx(path);
            break;
        case 2:
            exportSwmm(path);
            break;
        default:
            exportTwoColumn(path);
            break;
        }
    } catch (const RlError &e) {
        QMessageBox::critical(this, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    }
}
