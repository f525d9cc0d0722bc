/*
 * Lets the user edit the design check settings in a form built mostly from the DesignCheckLimits()
 * list. Each entry of that list becomes one spin box with its unit and clause, and the same index
 * later ties the box to its settings field through a member pointer. setSettings() fills the
 * fields and settings() reads them back; the dialog itself stores or applies nothing, so the
 * caller reads settings() after the dialog is accepted.
 */
#include "app/tools/DesignCheckDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

DesignCheckDialog::DesignCheckDialog(const DesignCheckSettings &current, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DesignCheckDialog"));
    setWindowTitle(QStringLiteral("设计校核规则"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    // Places one line of the form and moves `row` on, so the order of the calls is the order on
    // screen. The buddy and accessible name tie the caption to its field for keyboard and screen
    // reader use.
    auto addRow = [&](QWidget *field, const QString &caption, const QString &unit, const QString &clause) {
        auto *label = new QLabel(caption + QStringLiteral("："), this);
        label->setBuddy(field);
        field->setAccessibleName(caption);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(new QLabel(unit, this), row, 2);
        grid->addWidget(new QLabel(clause, this), row, 3);
        ++row;
    };
    for (const DesignCheckLimit &l : DesignCheckLimits()) {
        auto *spin = new QDoubleSpinBox(this);
        spin->setObjectName(QLatin1String(l.name));
        spin->setRange(l.lo, l.hi);
        spin->setDecimals(l.decimals);
        // Limits in whole numbers move by 50 per click, those with decimals by 0.05.
        spin->setSingleStep(l.decimals == 0 ? 50 : 0.05);
        addRow(spin, QString::fromUtf8(l.key), QString::fromUtf8(l.unit), QString::fromUtf8(l.clause));
        if (l.note)
            spin->setToolTip(QString::fromUtf8(l.note));
        // The position in m_limits must equal the position in DesignCheckLimits(), as settings()
        // and setSettings() pair the two by index. Skipping an entry in this loop would shift all
        // later values to the wrong field.
        m_limits.push_back(spin);
    }
    m_stepDown = new QSpinBox(this);
    m_stepDown->setObjectName(QStringLiteral("edt_MaxStepDown"));
    m_stepDown->setRange(0, 20);
    addRow(m_stepDown, QStringLiteral("坡度变陡处管径最多减小"), QStringLiteral("级"),
           QString::fromUtf8(DesignClause::StepDown));

    m_floor = new QCheckBox(QStringLiteral("下游管径不小于上游"), this);
    m_floor->setObjectName(QStringLiteral("chk_FloorUpstream"));
    m_floor->setAccessibleName(m_floor->text());
    m_floor->setToolTip(
        QStringLiteral("勾选后，室外详算的管径以上游管段的管径为下限（改变计算结果，校核结果中注明）"));
    layout->addWidget(m_floor);

    auto *note = new QLabel(
        QStringLiteral("默认值按GB 50014-2021《室外排水设计标准》。最小坡度为表5.2.10中与最小管径相应的坡度，"
                       "只校核最小管径的管段；雨水管最小管径300mm为对2006年版条文的转引，流速上限为“宜”"
                       "（经试验验证可适当提高），请对照标准正本确认。"),
        this);
    note->setObjectName(QStringLiteral("lbl_ChecksNote"));
    note->setWordWrap(true);
    layout->addWidget(note);
    // The notes already serve as tooltips; this second pass also shows them as text below the
    // general note.
    for (const DesignCheckLimit &l : DesignCheckLimits()) {
        if (!l.note)
            continue;
        auto *limitNote = new QLabel(QString::fromUtf8(l.note), this);
        // mid(4) cuts the first four characters, the length of a prefix such as edt_: a field
        // named edt_X gets a label named lbl_Note_X.
        limitNote->setObjectName(QStringLiteral("lbl_Note_") + QLatin1String(l.name).mid(4));
        limitNote->setWordWrap(true);
        layout->addWidget(limitNote);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A button with ResetRole triggers neither accepted nor rejected, so the dialog stays open and
    // the defaults can still be edited or cancelled.
    QPushButton *defaults = buttons->addButton(QStringLiteral("恢复默认值"), QDialogButtonBox::ResetRole);
    defaults->setObjectName(QStringLiteral("btn_RestoreDefaults"));
    connect(defaults, &QPushButton::clicked, this, &DesignCheckDialog::restoreDefaults);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Must come after all fields are created, since it writes to every one of them.
    setSettings(current);
}

// Builds a fresh value from the fields. limits[i].field is a pointer to a member of
// DesignCheckSettings, so a new limit in the list needs no extra line here.
DesignCheckSettings DesignCheckDialog::settings() const
{
    DesignCheckSettings s;
    const std::vector<DesignCheckLimit> &limits = DesignCheckLimits();
    for (size_t i = 0; i < limits.size(); ++i)
        s.*limits[i].field = m_limits[i]->value();
    s.maxStepDown = m_stepDown->value();
    s.floorUpstreamDiameter = m_floor->isChecked();
    return s;
}

// Spin boxes clamp to their range and round to their decimals, so settings() can return something
// other than what was passed: a maxStepDown of 25 comes back as 20.
void DesignCheckDialog::setSettings(const DesignCheckSettings &s)
{
    const std::vector<DesignCheckLimit> &limits = DesignCheckLimits();
    for (size_t i = 0; i < limits.size(); ++i)
        m_limits[i]->setValue(s.*limits[i].field);
    m_stepDown->setValue(s.maxStepDown);
    m_floor->setChecked(s.floorUpstreamDiameter);
}
