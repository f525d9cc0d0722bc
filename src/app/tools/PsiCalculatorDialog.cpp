/*
 * Works out an area-weighted runoff coefficient from a grid of surfaces, raises it by a percentage
 * if asked, and writes it into a line edit elsewhere. Edits lead through refresh() to compute(),
 * which reads the rows and puts either the value or an error in one label; only a successful run
 * replaces the stored rows and raise choice. On acceptance the handler set by
 * AttachPsiCalculator() fills the field and records how the value arose in a map keyed by that
 * field. PsiBreakdownOf() returns the record only while the field still shows the recorded text.
 */
#include "app/tools/PsiCalculatorDialog.h"

#include "calc/RunoffCoefficient.h"
#include "common/Error.h"
#include "common/NumberText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
// The order must match the header labels; the last entry is the number of columns.
enum Column { KindColumn, AreaColumn, PsiColumn, ColumnCount };
}

PsiCalculatorDialog::PsiCalculatorDialog(const QString &P, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPsiCalculator"));
    setWindowTitle(QStringLiteral("综合径流系数"));
    auto *root = new QVBoxLayout(this);
    root->addWidget(new QLabel(
        QStringLiteral("按地面种类的面积加权平均（%1）；径流系数在种类的范围内选取，留空取范围的中值。")
            .arg(SurfaceTableName()),
        this));
    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("GridSurfaces"));
    m_grid->setAccessibleName(QStringLiteral("地面种类和面积"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("地面种类（径流系数范围）"), QStringLiteral("面积(m²)"), QStringLiteral("径流系数")});
    m_grid->horizontalHeader()->setSectionResizeMode(KindColumn, QHeaderView::Stretch);
    m_grid->setMinimumSize(560, 200);
    root->addWidget(m_grid, 1);

    auto *rowButtons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("添加一行"), this);
    add->setObjectName(QStringLiteral("btn_AddSurface"));
    connect(add, &QPushButton::clicked, this, [this] { addRow(); });
    auto *remove = new QPushButton(QStringLiteral("删除一行"), this);
    remove->setObjectName(QStringLiteral("btn_RemoveSurface"));
    // Removes the current row, or the last one if none is current: with three rows that is index
    // 2. Removing a row does not emit cellChanged, hence the explicit refresh().
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_grid->rowCount() > 0)
            m_grid->removeRow(m_grid->currentRow() >= 0 ? m_grid->currentRow() : m_grid->rowCount() - 1);
        refresh();
    });
    rowButtons->addWidget(add);
    rowButtons->addWidget(remove);
    rowButtons->addStretch(1);
    root->addLayout(rowButtons);

    auto *raiseRow = new QHBoxLayout;
    m_raise = new QCheckBox(QStringLiteral("内涝校核：按%1提高径流系数").arg(PsiRaiseClause()), this);
    m_raise->setObjectName(QStringLiteral("chk_RaisePsi"));
    m_P = new QLineEdit(P, this);
    m_P->setObjectName(QStringLiteral("EditRaiseP"));
    m_P->setAccessibleName(QStringLiteral("校核重现期P(年)"));
    m_P->setMaximumWidth(70);
    m_percent = new QDoubleSpinBox(this);
    m_percent->setObjectName(QStringLiteral("spn_RaisePercent"));
    m_percent->setAccessibleName(QStringLiteral("提高(%)"));
    m_percent->setSuffix(QStringLiteral(" %"));
    m_percent->setDecimals(0);
    m_raiseRange = new QLabel(this);
    raiseRow->addWidget(m_raise);
    raiseRow->addWidget(new QLabel(QStringLiteral("P(年)："), this));
    raiseRow->addWidget(m_P);
    raiseRow->addWidget(m_percent);
    raiseRow->addWidget(m_raiseRange, 1);
    root->addLayout(raiseRow);

    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("LabelPsiResult"));
    m_result->setWordWrap(true);
    root->addWidget(m_result);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Tests whether there is a value, not its size, so a coefficient of 0 is accepted too. On an
    // error the dialog stays open with the message in the label.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (compute())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);

    // The period goes through updateRaiseRange() because the permitted percentages depend on it;
    // that method ends in refresh() as well.
    connect(m_grid, &QTableWidget::cellChanged, this, [this] { refresh(); });
    connect(m_raise, &QCheckBox::toggled, this, [this] { refresh(); });
    connect(m_P, &QLineEdit::textChanged, this, [this] { updateRaiseRange(); });
    connect(m_percent, &QDoubleSpinBox::valueChanged, this, [this] { refresh(); });
    // Starts with the first and the last kind of surface. This has to wait until the raise widgets
    // and the result label exist, because addRow() leads to compute(), which uses them.
    addRow(0);
    addRow(int(SurfaceKinds().size()) - 1);
    updateRaiseRange();
}

PsiCalculatorDialog::~PsiCalculatorDialog() = default;

// The kind is an index into SurfaceKinds(). The list holds the kinds in the same order and
// readRows() takes its index back as the kind, so the items must not be sorted.
void PsiCalculatorDialog::addRow(int kind, const QString &area, const QString &psi)
{
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    auto *kinds = new QComboBox(m_grid);
    for (const SurfaceKind &k : SurfaceKinds())
        kinds->addItem(QStringLiteral("%1（%2）").arg(k.name, k.rangeText()));
    kinds->setCurrentIndex(kind);
    connect(kinds, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    // The list goes in before the items: setItem() emits cellChanged, and the readRows() run it
    // causes relies on each row having its list.
    m_grid->setCellWidget(row, KindColumn, kinds);
    m_grid->setItem(row, AreaColumn, new QTableWidgetItem(area));
    m_grid->setItem(row, PsiColumn, new QTableWidgetItem(psi));
    refresh();
}

QString PsiCalculatorDialog::messageText() const
{
    return m_result->text();
}

// Gives at most three decimals without trailing zeros: 0.650 becomes 0.65, and 1.000 becomes 1.
// and then 1. The decimal point stops the loop, so zeros before it are kept.
QString PsiCalculatorDialog::FieldText(double psi)
{
    QString text = QString::number(psi, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Stops at the first bad cell, with the row counted from 1 in the message. Rows read before it
// stay in the vector, so the caller has to discard them on false.
bool PsiCalculatorDialog::readRows(std::vector<SurfaceRow> &rows, QString &error) const
{
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        SurfaceRow row;
        row.kind = static_cast<QComboBox *>(m_grid->cellWidget(r, KindColumn))->currentIndex();
        // An item can be missing while addRow() is still filling the row; it counts as empty text.
        const QString area =
            m_grid->item(r, AreaColumn) ? m_grid->item(r, AreaColumn)->text().trimmed() : QString();
        const QString psi =
            m_grid->item(r, PsiColumn) ? m_grid->item(r, PsiColumn)->text().trimmed() : QString();
        if (!ParseNumber(area, &row.area)) {
            error = QStringLiteral("第%1行：面积“%2”不是数值").arg(r + 1).arg(area);
            return false;
        }
        if (!psi.isEmpty()) {
            double value = 0;
            if (!ParseNumber(psi, &value)) {
                error = QStringLiteral("第%1行：径流系数“%2”不是数值").arg(r + 1).arg(psi);
                return false;
            }
            row.psi = value;
        }
        rows.push_back(row);
    }
    return true;
}

// Returns the unrounded coefficient, or nothing with the reason in the label. It is run on each
// edit, on OK and once more after acceptance, so it must give the same answer for the same inputs.
std::optional<double> PsiCalculatorDialog::compute()
{
    std::vector<SurfaceRow> rows;
    QString error;
    if (!readRows(rows, error)) {
        m_result->setText(error);
        return std::nullopt;
    }
    double psi = 0;
    try {
        psi = CompositePsi(rows);
    } catch (const RlError &e) {
        m_result->setText(e.message());
        return std::nullopt;
    }
    QString text = QStringLiteral("综合径流系数 ψ = %1").arg(FloatToFixedStr(3, psi));
    std::optional<PsiRaiseChoice> raise;
    if (m_raise->isChecked()) {
        double P = 0;
        // A period that is no number or has no raise range still shows the unraised value but
        // returns nothing, so OK does not close the dialog until the period is changed or the box
        // is cleared.
        if (!ParseNumber(m_P->text().trimmed(), &P) || !PsiRaiseFor(P)) {
            m_result->setText(
                text + QStringLiteral("；%1的提高适用于重现期20～100年的内涝校核").arg(PsiRaiseClause()));
            return std::nullopt;
        }
        const double raised = RaisedPsi(psi, m_percent->value());
        text += QStringLiteral("；按%1提高%2%：ψ = %3")
                    .arg(PsiRaiseClause(), FormatGeneral(m_percent->value()), FloatToFixedStr(3, raised));
        if (raised >= 1)
            text += QStringLiteral("（计算值大于1时取1）");
        psi = raised;
        raise = PsiRaiseChoice{P, m_percent->value()};
    }
    m_result->setText(text);
    // Stored only now, after the last early return, so that rows() and raiseChoice() belong to the
    // same successful run.
    m_rows = rows;
    m_raiseChoice = raise;
    return psi;
}

void PsiCalculatorDialog::refresh()
{
    compute();
}

// Fits the percentage box to the period and disables it when no range applies, then recalculates
// once.
void PsiCalculatorDialog::updateRaiseRange()
{
    double P = 0;
    const std::optional<PsiRaise> range =
        ParseNumber(m_P->text().trimmed(), &P) ? PsiRaiseFor(P) : std::optional<PsiRaise>();
    m_percent->setEnabled(range.has_value());
    if (range) {
        // setRange() moves a value outside the new range, for example 10 to 20 for a range of 20
        // to 30, and would emit valueChanged; blocking that leaves the single refresh() at the
        // end.
        const QSignalBlocker block(m_percent);
        m_percent->setRange(range->minPercent, range->maxPercent);
        m_raiseRange->setText(
            QStringLiteral("（重现期%1年：提高%2%～%3%）")
                .arg(FormatGeneral(P), FormatGeneral(range->minPercent), FormatGeneral(range->maxPercent)));
    } else {
        m_raiseRange->setText(QStringLiteral("（适用于重现期20～100年）"));
    }
    refresh();
}

namespace
{
// Keyed by the field's address, so an entry must not outlive its field.
QHash<const QLineEdit *, PsiBreakdown> &breakdowns()
{
    static QHash<const QLineEdit *, PsiBreakdown> map;
    return map;
}

QIcon sigmaIcon()
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Σ"));
    return QIcon(pixmap);
}
} // namespace

// The field must not be null. With 0.65 recorded, typing 0.7 or even 0.650 gives nothing, and
// typing 0.65 again brings the breakdown back.
std::optional<PsiBreakdown> PsiBreakdownOf(const QLineEdit *field)
{
    const auto it = breakdowns().constFind(field);
    if (it == breakdowns().cend() || it->fieldText != field->text().trimmed())
        return std::nullopt;
    return *it;
}

void AttachPsiCalculator(QLineEdit *field, std::function<QString()> periodText)
{
    // Without this a later line edit at the same address could find the old entry. The pointer
    // serves only as a key here and is not dereferenced.
    QObject::connect(field, &QObject::destroyed, QCoreApplication::instance(),
                     [field] { breakdowns().remove(field); });
    auto *action = field->addAction(sigmaIcon(), QLineEdit::TrailingPosition);
    action->setObjectName(QStringLiteral("act_PsiCalculator"));
    action->setText(QStringLiteral("综合径流系数计算…"));
    action->setToolTip(action->text());
    // The period text is asked for at each opening, so it is current then; an empty function gives
    // an empty period.
    QObject::connect(action, &QAction::triggered, field, [field, periodText] {
        auto *dialog = new PsiCalculatorDialog(periodText ? periodText() : QString(), field->window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QDialog::accepted, field, [field, dialog] {
            if (const std::optional<double> psi = dialog->compute()) {
                const QString text = PsiCalculatorDialog::FieldText(*psi);
                // Recorded before setText(), so that whoever reacts to textChanged already finds
                // the breakdown matching the new text. An earlier entry for the field is replaced.
                breakdowns().insert(field, {dialog->rows(), dialog->raiseChoice(), text});
                field->setText(text);
                field->setFocus();
            }
        });
        // open() returns at once, so the result is handled in the accepted signal and the dialog
        // lives on the heap until it is closed.
        dialog->open();
    });
}
