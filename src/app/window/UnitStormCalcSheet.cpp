// The main window's calculation sheet entries: "计算书信息…", "导出计算书(PDF)…" and "打印…".
// The sheet follows the current mode: the simple modes take the report of the fields as they
// stand, the detailed mode the segment table as last calculated.
#include "app/segments/DetailCalcController.h"
#include "app/segments/DetailCalcPanel.h"
#include "app/segments/SegmentTableModel.h"
#include "app/tools/DesignTools.h"
#include "app/tools/MultiPeriodDialog.h"
#include "app/tools/SheetInfoDialog.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"
#include "common/Error.h"
#include "detail/SegmentFormulas.h"
#include "output/CalcSheet.h"
#include "output/MultiPeriodSheet.h"

#include <QAction>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QUrl>

#include <memory>
#include <optional>

namespace
{
void notice(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("SheetNoticeBox"));
    box.exec();
}

void error(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

QString withPdfExtension(const QString &chosen)
{
    return QFileInfo(chosen).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0
               ? chosen
               : chosen + QStringLiteral(".pdf");
}

// Asks where to save the sheet (starting in the folder used last), writes it and opens it.
void ExportSheetPdf(QWidget *parent, const CalcSheet &sheet, QString &folder)
{
    QFileDialog d(parent, QStringLiteral("导出计算书(PDF)"));
    d.setObjectName(QStringLiteral("SaveDialogSheetPdf"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    d.setNameFilters({QStringLiteral("PDF文件 (*.pdf)")});
    d.setDirectory(!folder.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath());
    d.selectFile(CalcSheetProposedName(sheet.info.project));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return;
    const QString chosen = d.selectedFiles().constFirst();
    if (QFileInfo(chosen).fileName().trimmed().isEmpty())
        return;
    folder = QFileInfo(chosen).absolutePath();
    const QString path = withPdfExtension(chosen);
    // The dialog asked about the name typed; the added extension may name another file.
    if (path != chosen && QFileInfo::exists(path)) {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("确认"),
                        QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(path)),
                        QMessageBox::Yes | QMessageBox::No, parent);
        ask.setObjectName(QStringLiteral("ReplaceBox"));
        ask.setDefaultButton(QMessageBox::No);
        if (ask.exec() != QMessageBox::Yes)
            return;
    }
    try {
        WriteCalcSheetPdf(sheet, path);
    } catch (const RlError &e) {
        error(parent, QStringLiteral("出错：") + e.message());
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        notice(parent, QStringLiteral("计算书已保存为“%1”，但没有可以打开它的程序。")
                           .arg(QDir::toNativeSeparators(path)));
}

// The sheet in the print preview, printed from there.
void PrintSheet(QWidget *parent, const CalcSheet &sheet)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(sheet.info.project.isEmpty() ? QStringLiteral("计算书")
                                                    : sheet.info.project + QStringLiteral(" 计算书"));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("PrintPreviewSheet"));
    preview.setWindowTitle(QStringLiteral("打印计算书"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [parent, &sheet](QPrinter *p) {
        try {
            PaintCalcSheet(sheet, *p);
        } catch (const RlError &e) {
            error(parent, QStringLiteral("出错：") + e.message());
        }
    });
    preview.exec();
}
} // namespace

void TFormStormCalc::wireSheetEntries()
{
    // The sheet of what the window shows now, or a notice saying why there is none.
    auto currentSheet = [this]() -> std::optional<CalcSheet> {
        CalcSheetInfo info = m_settings.sheetInfo;
        if (info.date.isEmpty())
            info.date = QDate::currentDate().toString(Qt::ISODate);
        const CalcRequest request = gatherRequest();
        try {
            if (TraitsOf(m_input->mode()).overSegments) {
                DetailCalcPanel *panel = m_detail->panel();
                if (!SegmentTableCalculated(panel->segments())) {
                    notice(this, QStringLiteral("管段表还没有计算结果，请先输入管段并点击“计  算”。"));
                    return std::nullopt;
                }
                if (!m_detail->ensureCurrent())
                    return std::nullopt;
                const DetailTotals totals{panel->totalPipeLength()->text(), panel->totalArea()->text()};
                // The formulas the table's segments used, never the engine's current one.
                QVector<UsedFormula> used = panel->model()->usedFormulas();
                QStringList formulas = panel->model()->segmentFormulas();
                if (formulas.isEmpty())
                    formulas = SegmentFormulasOf(panel->segments(), m_engine, request, &used);
                CalcSheet sheet = DetailCalcSheet(info, panel->segments(), totals, m_engine, request,
                                                  formulas, used, panel->model()->checks());
                // The comparison of return periods run for this line goes in after the segment
                // table, as it ran; one of an earlier state of the line is left out.
                const auto *comparison = findChild<MultiPeriodDialog *>();
                if (comparison && !comparison->result().segments.isEmpty()) {
                    if (comparison->holdsFor(panel->segments(), request))
                        sheet.extraTables.push_back(ComparisonSheetTable(comparison->result()));
                    else if (comparison->isVisible())
                        notice(this,
                               QStringLiteral("管段或输入在多重现期对比之后有改动，计算书中不列入对比表。"
                                              "如需列入，请在“多重现期对比”中重新对比。"));
                }
                return sheet;
            }
            // The record of the run that filled the report box, while the inputs are those it ran
            // on; else (none yet) a run on the fields as they stand.
            const CalcResult *last = lastRunFor(request);
            const std::optional<CalcResult> result = last ? std::optional(*last)
                                                     : request.Bool_Loading
                                                         ? std::nullopt
                                                         : std::optional(m_engine.MyCalcFuncMain(request));
            if (!result || result->status != CalcStatus::Ok) {
                // The reason the report box shows too: the field in error, the failure, no formula.
                QString why;
                if (result && result->status == CalcStatus::InputError)
                    why = result->balloonText;
                else if (result && result->status == CalcStatus::Error)
                    why = result->errorBoxText();
                else if (result && result->status == CalcStatus::NoFormula)
                    why = QStringLiteral("没有对应的公式");
                notice(this, QStringLiteral("还没有计算结果，无法生成计算书。") +
                                 (why.isEmpty() ? QString() : QLatin1Char('\n') + why));
                return std::nullopt;
            }
            return SimpleCalcSheet(info, m_input->mode(), *result);
        } catch (const RlError &e) {
            error(this, QStringLiteral("出错：") + e.message());
            return std::nullopt;
        }
    };

    menu_SheetInfo->setEnabled(true);
    connect(menu_SheetInfo, &QAction::triggered, this, [this] {
        SheetInfoDialog dialog(m_settings.sheetInfo, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        m_settings.sheetInfo = dialog.info();
        try {
            m_settings.saveSheetInfo();
        } catch (const RlError &e) {
            error(this, QStringLiteral("出错：") + e.message());
        }
    });

    menu_ExportSheetPdf->setEnabled(true);
    auto folder = std::make_shared<QString>(); // where the save dialog opened last
    connect(menu_ExportSheetPdf, &QAction::triggered, this, [this, currentSheet, folder] {
        std::optional<CalcSheet> sheet = currentSheet();
        if (!sheet)
            return;
        AddToolSheetSections(this, *sheet);
        ExportSheetPdf(this, *sheet, *folder);
    });

    menu_PrintSheet->setEnabled(true);
    connect(menu_PrintSheet, &QAction::triggered, this, [this, currentSheet] {
        std::optional<CalcSheet> sheet = currentSheet();
        if (!sheet)
            return;
        AddToolSheetSections(this, *sheet);
        PrintSheet(this, *sheet);
    });
}
