// Whether the segment table's results are those of the line as it stands: the last successful
// calculation is kept with what it was made from, and results leave the program only when
// nothing has changed since (or after calculating again at the user's word).
#include "app/segments/DetailCalcController.h"
#include "app/segments/DetailCalcPanel.h"
#include "app/window/CataloguePanel.h"
#include "app/window/InputPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

void DetailCalcController::connectStaleSignals()
{
    connect(m_top, &CataloguePanel::selectionChanged, this, [this] { refreshStale(); });
    for (const InputFieldInfo &f : InputFields())
        if (QLineEdit *e = m_input->field(f.id))
            connect(e, &QLineEdit::textChanged, this, [this] { refreshStale(); });
    connect(m_input->cbb_Pipe, &QComboBox::currentIndexChanged, this, [this] { refreshStale(); });
    connect(m_input->chk_CalcByInner, &QCheckBox::toggled, this, [this] { refreshStale(); });
    // The check limits and the own formulas are edited in windows of their own: the results are
    // looked at again when the main window has the focus back.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        if (focus && focus == m_owner->windowHandle())
            refreshStale();
    });
}

bool DetailCalcController::sameInputs(const CalcBasis &basis, const CalcRequest &now) const
{
    const CalcRequest &then = basis.request;
    // An automatic city shows in formulaIndex the formula its last run chose, not a choice.
    if (then.province != now.province || then.city != now.city || then.isAuto != now.isAuto ||
        (!now.isAuto && then.formulaIndex != now.formulaIndex) || then.pipeMaterial != now.pipeMaterial ||
        then.chk_CalcByInner != now.chk_CalcByInner || !(then.checkSettings == now.checkSettings) ||
        basis.userLines != m_engine.UserFormulaLines())
        return false;
    // Every field, the default P and slope of new segments too (on the safe side).
    for (const InputFieldInfo &f : InputFields())
        if (then.fields.*f.text != now.fields.*f.text)
            return false;
    return true;
}

bool DetailCalcController::isStale() const
{
    return !m_calculated || m_calculated->revision != m_revision || !sameInputs(*m_calculated, m_request());
}

void DetailCalcController::refreshStale()
{
    m_panel->setStale(!m_panel->segments().isEmpty() && isStale());
}

bool DetailCalcController::askRecalculate()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("询问"),
                    QStringLiteral("管段数据或计算条件已修改，计算结果已过期。是否先重新计算？"),
                    QMessageBox::NoButton, dialogParent());
    box.setObjectName(QStringLiteral("DetailStaleBox"));
    QPushButton *recalculate = box.addButton(QStringLiteral("重新计算"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(recalculate);
    box.exec();
    return box.clickedButton() == recalculate;
}

bool DetailCalcController::ensureCurrent()
{
    if (!isStale())
        return true;
    if (!askRecalculate())
        return false;
    MyCalcFuncDetail(); // shows its error when it fails, the line then still out of date
    return !isStale();
}
