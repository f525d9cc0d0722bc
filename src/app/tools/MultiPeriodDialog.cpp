/*
 * Calculates one table of pipe segments for several return periods and shows the designs side by
 * side, with export to xlsx. compare() reads the live table and request through callbacks and,
 * once the input is accepted, keeps a snapshot of both next to the result that showResult() draws.
 * holdsFor() checks that snapshot against a current state, and the beforeExport hook uses it to
 * decide whether a new comparison is needed. The menu entry creates the dialog on first use and
 * brings the same one up later.
 */
#include "app/tools/MultiPeriodDialog.h"

#include "app/segments/DetailCalcController.h"
#include "app/segments/DetailCalcPanel.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "detail/SegmentTable.h"
#include "output/MultiPeriodSheet.h"
#include "output/MultiPeriodXlsx.h"
#include "output/XlsxExport.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

// The table and request come as functions so that each comparison sees their current state. The
// engine is kept by reference and must outlive the dialog's use of it.
MultiPeriodDialog::MultiPeriodDialog(QWidget *parent, StormCalcEngine &engine,
                                     std::function<const SegmentTable &()> table,
                                     std::function<CalcRequest()> request)
    : QDialog(parent), m_engine(engine), m_table(std::move(table)), m_request(std::move(request))
{
    setWindowTitle(QStringLiteral("多重现期对比"));
    setObjectName(QStringLiteral("MultiPeriodDialog"));
    auto *caption = new QLabel(QStringLiteral("重现期（年）："), this);
    edt_PeriodList = new QLineEdit(PeriodListText(DefaultComparedPeriods()), this);
    edt_PeriodList->setObjectName(QStringLiteral("edt_PeriodList"));
    edt_PeriodList->setAccessibleName(caption->text());
    edt_PeriodList->setToolTip(QStringLiteral("以逗号分隔，如 2, 3, 5, 10；每个重现期至多一位小数"));
    caption->setBuddy(edt_PeriodList);
    btn_Compare = new QPushButton(QStringLiteral("对比"), this);
    btn_Compare->setObjectName(QStringLiteral("btn_Compare"));
    btn_Compare->setAccessibleName(btn_Compare->text());
    btn_Compare->setDefault(true);
    btn_ExportXlsx = new QPushButton(QStringLiteral("导出xlsx…"), this);
    btn_ExportXlsx->setObjectName(QStringLiteral("btn_ExportXlsx"));
    btn_ExportXlsx->setAccessibleName(btn_ExportXlsx->text());
    btn_ExportXlsx->setEnabled(false);
    btn_ExportPdf = new QPushButton(QStringLiteral("导出计算书(PDF)…"), this);
    btn_ExportPdf->setObjectName(QStringLiteral("btn_ExportPdf"));
    btn_ExportPdf->setAccessibleName(btn_ExportPdf->text());
    btn_ExportPdf->setToolTip(QStringLiteral("管段表的计算书，对比表列在管段计算表之后"));
    btn_ExportPdf->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setAccessibleName(close->text());

    m_model = new QStandardItemModel(this);
    grid_Comparison = new QTableView(this);
    grid_Comparison->setObjectName(QStringLiteral("grid_Comparison"));
    grid_Comparison->setAccessibleName(QStringLiteral("对比表"));
    grid_Comparison->setModel(m_model);
    grid_Comparison->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_Comparison->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lbl_Status = new QLabel(this);
    lbl_Status->setObjectName(QStringLiteral("lbl_Status"));
    lbl_Status->setWordWrap(true);
    lbl_Status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *top = new QHBoxLayout;
    top->addWidget(caption);
    top->addWidget(edt_PeriodList, 1);
    top->addWidget(btn_Compare);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("黄色：设计管径与第一个重现期的不同"), this), 1);
    bottom->addWidget(btn_ExportXlsx);
    bottom->addWidget(btn_ExportPdf);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_Comparison, 1);
    layout->addWidget(lbl_Status);
    layout->addLayout(bottom);
    resize(820, 460);

    connect(btn_Compare, &QPushButton::clicked, this, [this] { compare(); });
    connect(edt_PeriodList, &QLineEdit::returnPressed, this, [this] { compare(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // The hook runs before the file name is proposed, because it may compare again and so replace
    // m_lastRequest, from which the name is made.
    connect(btn_ExportXlsx, &QPushButton::clicked, this, [this] {
        if (beforeExport && !beforeExport())
            return;
        const QString proposed = MultiPeriodXlsxProposedName(m_lastRequest.province, m_lastRequest.city);
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出多重现期对比"), proposed,
                                                          QStringLiteral("Excel 工作簿 (*.xlsx)"));
        if (!path.isEmpty())
            exportXlsx(path);
    });
}

// Works on a local result until the input is accepted, so a failure also leaves m_result and its
// snapshot untouched. A period whose outcome is not Ok for another reason still belongs to the
// comparison and is reported by showResult().
bool MultiPeriodDialog::compare()
{
    QVector<double> periods;
    QString error;
    // Faults are told in the status line: the dialog stays open beside the window, and the
    // comparison shown before stays until a new one replaces it.
    auto fail = [this](const QString &message) {
        lbl_Status->setText(message);
        lbl_Status->setStyleSheet(QStringLiteral("color: #b71c1c;"));
        return false;
    };
    if (!ParsePeriodList(edt_PeriodList->text(), periods, error)) {
        edt_PeriodList->setFocus();
        return fail(QStringLiteral("出错：") + error);
    }
    const SegmentTable &table = m_table();
    if (table.isEmpty())
        return fail(QStringLiteral("没有管段数据：请先在室外详算的表中输入管段。"));
    const CalcRequest request = m_request();
    MultiPeriodResult result = CompareReturnPeriods(table, m_engine, request, periods);
    if (result.inputFailed()) {
        // An input fault is told from the first period's outcome, as the periods share one table
        // and request.
        const DetailCalcOutcome &o = result.outcomes.first();
        return fail(o.status == DetailCalcStatus::InputError ? o.balloonText : o.boxText());
    }
    m_lastRequest = request;
    // A copy, because m_table() refers to the live table and later edits must show up as a
    // difference in holdsFor().
    m_lastTable = std::make_unique<SegmentTable>(table);
    m_lastUserLines = m_engine.UserFormulaLines();
    m_result = std::move(result);
    // Removes the red of an earlier failure before showResult() writes new text.
    lbl_Status->setStyleSheet(QString());
    showResult();
    return true;
}

void MultiPeriodDialog::showResult()
{
    const TextTable t = m_result.sheetTable();
    // clear() also drops the headers and columns, so both are set again on each run.
    m_model->clear();
    m_model->setColumnCount(int(t.headers.size()));
    m_model->setHorizontalHeaderLabels(t.headers);
    for (qsizetype s = 0; s < t.rows.size(); ++s) {
        QList<QStandardItem *> items;
        for (qsizetype c = 0; c < t.rows.at(s).size(); ++c) {
            auto *item = new QStandardItem(t.rows.at(s).at(c));
            // After the first column each period takes two columns, and the even one is coloured:
            // column 2 gives p = 0 and column 4 gives p = 1. Yellow background and red text are
            // decided separately, so a cell can have both.
            if (c > 0 && c % 2 == 0) {
                const int p = int(c / 2 - 1);
                if (m_result.differsFromFirst(int(s), p))
                    item->setBackground(QColor(255, 235, 59));
                if (!m_result.segments.at(s).cells.at(p).ok())
                    item->setForeground(QColor(183, 28, 28));
            } else if (c > 0) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            items << item;
        }
        m_model->appendRow(items);
    }
    QStringList notes;
    // Both lengths bound the loop, since an outcome is paired with its period by index.
    for (qsizetype i = 0; i < m_result.outcomes.size() && i < m_result.periods.size(); ++i) {
        const DetailCalcOutcome &o = m_result.outcomes.at(i);
        if (o.status == DetailCalcStatus::Ok)
            continue;
        QString message = o.boxText();
        // Removing the line breaks keeps one line per period, as the notes are joined with line
        // breaks below.
        message.replace(QLatin1String("\r\n"), QString());
        notes << QStringLiteral("P=%1年：%2").arg(FormatGeneral(m_result.periods.at(i)), message);
    }
    // The success text needs at least one segment as well as no notes; with no segments and no
    // notes the label becomes empty.
    lbl_Status->setText(notes.isEmpty() && !m_result.segments.isEmpty()
                            ? QStringLiteral("各重现期下所有管段均已选定管径。")
                            : notes.join(QLatin1Char('\n')));
    btn_ExportXlsx->setEnabled(!m_result.segments.isEmpty());
    btn_ExportPdf->setEnabled(!m_result.segments.isEmpty());
}

// The null check must come first, as m_lastTable is empty until a comparison succeeds. User
// formulas are compared separately, since editing one can change the intensities under an
// unchanged request.
bool MultiPeriodDialog::holdsFor(const SegmentTable &table, const CalcRequest &request) const
{
    return m_lastTable && !m_result.segments.isEmpty() && m_lastUserLines == m_engine.UserFormulaLines() &&
           SameComparedLine(*m_lastTable, m_lastRequest, table, request);
}

// Takes the request of the comparison, not the current one, so the export details belong to the
// figures being written. A notice can come with a successful export; an RlError is shown in a box
// and gives false.
bool MultiPeriodDialog::exportXlsx(const QString &path)
{
    const DetailExportInfo info = DetailExportInfoOf(m_lastRequest, m_engine);
    try {
        QString notice;
        ExportMultiPeriodXlsx(m_result, info, path, &notice);
        if (!notice.isEmpty())
            QMessageBox::information(this, QStringLiteral("提示"), notice);
        return true;
    } catch (const RlError &e) {
        QMessageBox::warning(this, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
        return false;
    }
}

void WireMultiPeriodEntry(TFormStormCalc &window)
{
    QAction *entry = window.menu_MultiPeriod;
    QRadioButton *detailed = window.BottomGroup()->modeButton(CalcMode::OutdoorDetailed);
    // toggled reports changes alone, so the starting state is set by hand.
    entry->setEnabled(detailed->isChecked());
    QObject::connect(detailed, &QRadioButton::toggled, entry, &QAction::setEnabled);
    // Shared by the copies of the handler. QPointer turns null if the dialog is destroyed, and the
    // next trigger then builds a new one.
    auto dialog = std::make_shared<QPointer<MultiPeriodDialog>>();
    QObject::connect(entry, &QAction::triggered, &window, [&window, dialog] {
        DetailCalcController *detail = window.DetailControl();
        if (!*dialog) {
            *dialog = new MultiPeriodDialog(
                &window, window.Engine(),
                [detail]() -> const SegmentTable & { return detail->panel()->segments(); },
                [detail] { return detail->request(); });
            MultiPeriodDialog *d = *dialog;
            // An out-of-date line, or a comparison of an earlier state of it, is calculated and
            // compared again before it is exported, at the user's word.
            d->beforeExport = [detail, d] {
                if (!detail->isStale() && d->holdsFor(detail->panel()->segments(), detail->request()))
                    return true;
                if (!detail->askRecalculate())
                    return false;
                // A line that is current but not the one compared goes straight to compare(). If
                // the line is still stale after this calculation, the return below stops the
                // export, and a failed comparison stops it too.
                if (detail->isStale())
                    detail->MyCalcFuncDetail();
                return !detail->isStale() && d->compare();
            };
            // Connected where the dialog is created; if this were done on each opening, one click
            // would trigger the PDF export several times.
            QObject::connect((**dialog).btn_ExportPdf, &QPushButton::clicked, window.menu_ExportSheetPdf,
                             &QAction::trigger);
        }
        (**dialog).show();
        (**dialog).raise();
        (**dialog).activateWindow();
        // Each opening compares afresh with the current line. An empty table is skipped, so
        // opening the dialog does not greet the user with an error.
        if (!detail->panel()->segments().isEmpty())
            (**dialog).compare();
    });
}
