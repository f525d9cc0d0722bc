/*
 * Solves the storm intensity relation backwards for the return period or the duration, whichever
 * the radio buttons select. A change of an input, unit or mode, or a new intensity function, runs
 * recompute(), which clears old marks, checks the fields in turn, converts the intensity to q and
 * hands it to the solver. Apart from the widgets, m_intensity is the one piece of state kept
 * between runs; while it is empty nothing is solved.
 */
#include "app/tools/IntensitySolvePanel.h"

#include "calc/InputRules.h"
#include "calc/Units.h"
#include "common/NumberText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
QLineEdit *makeField(QWidget *parent, const char *name, const QString &caption, const QString &text)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(caption);
    return e;
}

const char *const kBadField = "QLineEdit { border: 1px solid #d00000; }";
} // namespace

IntensitySolvePanel::IntensitySolvePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("IntensitySolvePanel"));
    setWindowTitle(QStringLiteral("反算"));

    LabelSolveSelection = new QLabel(this);
    LabelSolveSelection->setObjectName(QStringLiteral("LabelSolveSelection"));
    RadioSolveP = new QRadioButton(QStringLiteral("求重现期P（已知q、t）"), this);
    RadioSolveP->setObjectName(QStringLiteral("RadioSolveP"));
    RadioSolveT = new QRadioButton(QStringLiteral("求降雨历时t（已知q、P）"), this);
    RadioSolveT->setObjectName(QStringLiteral("RadioSolveT"));
    RadioSolveP->setChecked(true);
    auto *group = new QButtonGroup(this);
    group->addButton(RadioSolveP);
    group->addButton(RadioSolveT);

    EditSolveQ = makeField(this, "EditSolveQ", QStringLiteral("暴雨强度"), QString());
    EditSolveQ->setPlaceholderText(QStringLiteral("如 200"));
    cbb_SolveUnit = new QComboBox(this);
    cbb_SolveUnit->setObjectName(QStringLiteral("cbb_SolveUnit"));
    cbb_SolveUnit->setAccessibleName(QStringLiteral("暴雨强度单位"));
    cbb_SolveUnit->addItems(
        {QStringLiteral("q L/(s·ha)"), QStringLiteral("i mm/min"), QStringLiteral("i mm/h")});
    EditSolveT = makeField(this, "EditSolveT", QStringLiteral("降雨历时t(分钟)"), QStringLiteral("20"));
    EditSolveP = makeField(this, "EditSolveP", QStringLiteral("重现期P(年)"), QStringLiteral("3"));

    LabelSolveResult = new QLabel(this);
    LabelSolveResult->setObjectName(QStringLiteral("LabelSolveResult"));
    LabelSolveResult->setWordWrap(true);
    LabelSolveResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for three lines, as many as an answer with a plateau note has before wrapping, so the
    // layout does not jump as answers change.
    LabelSolveResult->setMinimumHeight(3 * fontMetrics().height());
    LabelSolveResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *qRow = new QHBoxLayout;
    qRow->addWidget(EditSolveQ, 1);
    qRow->addWidget(cbb_SolveUnit);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("暴雨强度："), qRow);
    form->addRow(QStringLiteral("降雨历时t(分钟)："), EditSolveT);
    form->addRow(QStringLiteral("重现期P(年)："), EditSolveP);
    auto *modes = new QHBoxLayout;
    modes->addWidget(RadioSolveP);
    modes->addWidget(RadioSolveT);
    modes->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelSolveSelection);
    layout->addLayout(modes);
    layout->addLayout(form);
    layout->addWidget(LabelSolveResult, 1);

    for (QLineEdit *e : {EditSolveQ, EditSolveT, EditSolveP})
        connect(e, &QLineEdit::textChanged, this, [this] { recompute(); });
    connect(cbb_SolveUnit, &QComboBox::currentIndexChanged, this, [this] { recompute(); });
    // One button is enough: the two are exclusive, so choosing either one toggles this one.
    connect(RadioSolveP, &QRadioButton::toggled, this, [this] { recompute(); });
    // Sets the enabled fields and the first message, as no signal has fired yet.
    recompute();
}

void IntensitySolvePanel::setIntensityFunction(IntensityFunction intensity, const QString &selection)
{
    m_intensity = std::move(intensity);
    LabelSolveSelection->setText(selection);
    recompute();
}

// The marks last until the next recompute(), which resets styles and tool tips before checking
// again.
void IntensitySolvePanel::markField(QLineEdit *field, const QString &message)
{
    field->setStyleSheet(QLatin1String(kBadField));
    field->setToolTip(message);
    LabelSolveResult->setStyleSheet(QStringLiteral("color: #d00000;"));
    LabelSolveResult->setText(message);
}

// Each failed check ends the run, so one problem is shown at a time. Setting styles or enabling
// fields does not emit textChanged, so this cannot start itself again.
void IntensitySolvePanel::recompute()
{
    const bool solveP = RadioSolveP->isChecked();
    // The quantity being solved for is locked; its text stays and counts again when the mode is
    // switched.
    EditSolveT->setEnabled(solveP);
    EditSolveP->setEnabled(!solveP);
    for (QLineEdit *e : {EditSolveQ, EditSolveT, EditSolveP}) {
        e->setStyleSheet(QString());
        e->setToolTip(QString());
    }
    LabelSolveResult->setStyleSheet(QString());
    if (!m_intensity) {
        LabelSolveResult->setText(QStringLiteral("没有选中城市和公式"));
        return;
    }
    // An empty intensity is the normal starting state and gets a prompt, not a red mark.
    if (EditSolveQ->text().trimmed().isEmpty()) {
        LabelSolveResult->setText(QStringLiteral("请输入暴雨强度"));
        return;
    }
    double given = 0;
    // The negated comparison refuses NaN along with zero and negative numbers.
    if (!ReadNumber(EditSolveQ->text(), &given) || !(given > 0))
        return markField(EditSolveQ, QStringLiteral("出错：[暴雨强度]数值有误，请检查！"));
    QLineEdit *fixedField = solveP ? EditSolveT : EditSolveP;
    double fixed = 0;
    const bool read = ReadNumber(fixedField->text(), &fixed);
    // Both limits are included, and text that cannot be read gets the same message as a number out
    // of range.
    if (solveP && !(read && fixed >= SolveRange::kMinT && fixed <= SolveRange::kMaxT))
        return markField(fixedField, QStringLiteral("出错：[降雨历时t]应在1～1440分钟之间"));
    if (!solveP && !(read && fixed >= SolveRange::kMinP && fixed <= SolveRange::kMaxP))
        return markField(fixedField, QStringLiteral("出错：[重现期P]应在0.25～1000年之间"));

    // The order must match the items of cbb_SolveUnit, whose index picks the entry. With no item
    // selected the index is -1 and qBound() turns it into 0, so the value is taken as q.
    const StormUnit units[] = {StormUnit::LsHa, StormUnit::MmMin, StormUnit::MmH};
    double q = 0, iMin = 0, iH = 0;
    // The solver takes q whatever unit was typed. An entry of 200 in L/(s·ha) comes to about 1.2
    // mm/min or 72 mm/h.
    ConvertStormUnitsFrom(units[qBound(0, cbb_SolveUnit->currentIndex(), 2)], given, q, iMin, iH);
    const IntensitySolution s =
        solveP ? SolveReturnPeriod(m_intensity, q, fixed) : SolveDuration(m_intensity, q, fixed);
    if (!s.ok()) {
        LabelSolveResult->setStyleSheet(QStringLiteral("color: #d00000;"));
        LabelSolveResult->setText(s.message);
        return;
    }
    const QString given3 = QStringLiteral("q = %1 L/(s·ha) = %2 mm/min = %3 mm/h")
                               .arg(FloatToFixedStr(2, q), FloatToFixedStr(3, iMin), FloatToFixedStr(1, iH));
    QString text = solveP ? QStringLiteral("重现期 P = %1年").arg(FloatToFixedStr(2, s.value))
                          : QStringLiteral("降雨历时 t = %1分钟").arg(FloatToFixedStr(2, s.value));
    text += QStringLiteral("\n") + given3 +
            (solveP ? QStringLiteral("，t = %1分钟").arg(FormatGeneral(fixed))
                    : QStringLiteral("，P = %1年").arg(FormatGeneral(fixed)));
    // A plateau result counts as solved but still carries a message, which is added below the
    // answer in the normal colour.
    if (s.plateau)
        text += QStringLiteral("\n") + s.message;
    LabelSolveResult->setText(text);
}
