// The main window's entry "设计校核规则…": the dialog of the design-check limits, kept in the
// settings file; a change re-runs the calculation shown so its checks follow the new limits.
#include "app/segments/DetailCalcController.h"
#include "app/segments/DetailCalcPanel.h"
#include "app/segments/SegmentTableModel.h"
#include "app/tools/DesignCheckDialog.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"
#include "common/Error.h"

#include <QAction>
#include <QMessageBox>

void TFormStormCalc::wireDesignChecks()
{
    menu_CheckRules->setEnabled(true);
    connect(menu_CheckRules, &QAction::triggered, this, [this] {
        auto *dialog = new DesignCheckDialog(m_settings.checks, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::accepted, this,
                [this, dialog] { applyDesignCheckSettings(dialog->settings()); });
        dialog->open();
    });
}

void TFormStormCalc::applyDesignCheckSettings(const DesignCheckSettings &checks)
{
    if (checks == m_settings.checks)
        return;
    m_settings.checks = checks;
    try {
        m_settings.saveDesignChecks();
    } catch (const RlError &e) {
        // The limits still hold for this session; the user learns they were not kept.
        QMessageBox::warning(this, QStringLiteral("提示"),
                             QStringLiteral("校核规则未能保存：") + e.message());
    }
    // The shown results are checked anew: a calculated segment table (unchanged since) is
    // calculated again, since the floor option may change its sizes; the simple modes recalculate.
    if (TraitsOf(m_input->mode()).overSegments) {
        if (m_detail->panel()->model()->checksShown())
            m_detail->MyCalcFuncDetail();
    } else {
        MyCalcFuncMain();
    }
}
