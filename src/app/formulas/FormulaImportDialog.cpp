/*
 * Builds the whole preview in the constructor from a parsed import and changes nothing itself.
 * Accepted formulas fill the table and refused rows fill the list below it. The buttons merely end
 * the dialog as accepted or rejected, so the caller has to run it and do the import afterwards.
 */
#include "app/formulas/FormulaImportDialog.h"

#include "app/window/UiFonts.h"
#include "common/NumberText.h"
#include "formula/FormulaStrings.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

FormulaImportDialog::FormulaImportDialog(const QString &fileName, const FormulaImport &import,
                                         QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormulaImportDialog"));
    setWindowTitle(QStringLiteral("导入公式 - %1").arg(QFileInfo(fileName).fileName()));
    setFont(YaHeiPointFont(9));
    resize(760, 440);

    LabelSummary = new QLabel(this);
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    // With 12 accepted and 3 refused rows the text announces 12 formulas to import and 3 rows left
    // out.
    LabelSummary->setText(QStringLiteral("将导入 %1 个公式，%2 行不导入。")
                              .arg(import.accepted.size())
                              .arg(import.refused.size()));

    // The order here must match the cells list built for each row below, since both are placed by
    // position; a column added to one needs its partner in the other.
    const QStringList headers{QStringLiteral("行"),
                              QStringLiteral("省/直辖市"),
                              QStringLiteral("市/地"),
                              QStringLiteral("单位"),
                              QStringLiteral("样式"),
                              QStringLiteral("对数"),
                              QStringLiteral("a1"),
                              QStringLiteral("c / a1c"),
                              QStringLiteral("b"),
                              QStringLiteral("n"),
                              QStringLiteral("q(P=2,t=10) L/(s·ha)")};
    TableAccepted = new QTableWidget(int(import.accepted.size()), int(headers.size()), this);
    TableAccepted->setObjectName(QStringLiteral("TableAccepted"));
    TableAccepted->setAccessibleName(QStringLiteral("将导入的公式"));
    TableAccepted->setHorizontalHeaderLabels(headers);
    TableAccepted->verticalHeader()->hide();
    TableAccepted->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableAccepted->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int r = 0; r < import.accepted.size(); ++r) {
        const ExchangedFormula &f = import.accepted[r];
        // The style is only part of the type value, so it is masked out before the comparison. It
        // decides whether the shared "c / a1c" column shows a1c (style two) or c (otherwise).
        const bool styleTwo = (f.record.type & FormulaType::StyleMask) == FormulaType::StyleTwo;
        const QStringList cells{
            QString::number(f.line),        f.record.province.trimmed(),
            f.record.city.trimmed(),        UnitColumnText(f.record.type),
            StyleColumnText(f.record.type), LogColumnText(f.record.type),
            f.record.a1.trimmed(),          (styleTwo ? f.record.a1c : f.record.c).trimmed(),
            f.record.b.trimmed(),           f.record.n.trimmed(),
            FloatToFixedStr(2, f.q)};
        // The table takes ownership of each item.
        for (int c = 0; c < cells.size(); ++c)
            TableAccepted->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Has to follow the filling, because the widths are measured from the contents.
    TableAccepted->resizeColumnsToContents();

    ListRefused = new QListWidget(this);
    ListRefused->setObjectName(QStringLiteral("ListRefused"));
    ListRefused->setAccessibleName(QStringLiteral("不导入的行"));
    // The reason is inserted last, so a percent sign followed by a digit inside it is not taken
    // for a placeholder.
    for (const RefusedRow &r : import.refused)
        ListRefused->addItem(QStringLiteral("第%1行：%2").arg(r.line).arg(r.reason));
    // Keeps a long list of refusals from squeezing the table, which has the stretch factor and
    // takes the spare height.
    ListRefused->setMaximumHeight(120);

    ButtonOK = new QPushButton(QStringLiteral("确定"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    // With no accepted row there is nothing to confirm, and the dialog can only be cancelled or
    // closed.
    ButtonOK->setEnabled(!import.accepted.isEmpty());
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelSummary);
    layout->addWidget(TableAccepted, 1);
    layout->addWidget(new QLabel(QStringLiteral("不导入的行："), this));
    layout->addWidget(ListRefused);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
}
