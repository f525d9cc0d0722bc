// The line's elevations in the detailed calculation's window: the dialog "管线标高" as one undo
// step, the minimum cover kept in the settings, and the cover findings after a calculation.
#include "app/AppSettings.h"
#include "app/DetailCalcController.h"
#include "app/DetailCalcPanel.h"
#include "app/LineElevationDialog.h"
#include "common/Error.h"

// The pointer is kept, not the values, so the settings object must outlive its use here; null is
// accepted and makes minCover() fall back to the constant.
void DetailCalcController::setSettings(AppSettings *settings)
{
    m_settings = settings;
}

double DetailCalcController::minCover() const
{
    return m_settings ? m_settings->minCover : MinCoverUnderRoad;
}

void DetailCalcController::EditLineElevation()
{
    LineElevationDialog d(m_panel->segments().lineElevation(), minCover(), dialogParent());
    if (d.exec() != QDialog::Accepted)
        return;
    // The minimum cover is a setting, so it stays outside the undo step below. If saving fails,
    // the new value is already in memory and still applies after the error box.
    if (m_settings && d.minCover() != m_settings->minCover) {
        m_settings->minCover = d.minCover();
        try {
            m_settings->saveMinCover();
        } catch (const RlError &e) {
            errorBox(QStringLiteral("出错：") + e.message());
        }
    }
    const LineElevation line = d.line();
    // An unchanged line returns here, so confirming without edits adds no undo step.
    if (line == m_panel->segments().lineElevation())
        return;
    change(QStringLiteral("管线标高"), [&] {
        m_panel->segments().setLineElevation(line);
        return m_panel->selectedRow();
    });
}

void DetailCalcController::showFindings(const DesignCheckFindings &findings)
{
    // No findings means no box, and front() below relies on at least one.
    if (findings.empty())
        return;
    QStringList lines;
    for (const DesignCheckFinding &f : findings)
        lines << f.message;
    message(QMessageBox::Warning, QStringLiteral("校核结果"),
            lines.join(QLatin1Char('\n')) + QStringLiteral("\n（") + findings.front().clause +
                QStringLiteral("）"));
}
