// The line's elevations in the detailed calculation's window: the dialog "管线标高" as one undo
// step, and the minimum cover, one of the design checks' limits kept in the settings.
#include "app/segments/DetailCalcController.h"
#include "app/segments/DetailCalcPanel.h"
#include "app/segments/LineElevationDialog.h"
#include "app/window/AppSettings.h"
#include "common/Error.h"

void DetailCalcController::setSettings(AppSettings *settings)
{
    m_settings = settings;
}

double DetailCalcController::minCover() const
{
    return m_settings ? m_settings->checks.minCover : DesignCheckSettings{}.minCover;
}

void DetailCalcController::EditLineElevation()
{
    editLineElevation(std::nullopt, QString());
}

void DetailCalcController::EditLineElevationAt(LineElevationField field, const QString &balloon)
{
    editLineElevation(field, balloon);
}

void DetailCalcController::editLineElevation(std::optional<LineElevationField> field, const QString &balloon)
{
    LineElevationDialog d(m_panel->segments().lineElevation(), minCover(), dialogParent());
    if (field)
        d.pointAt(*field, balloon);
    if (d.exec() != QDialog::Accepted)
        return;
    if (m_settings && d.minCover() != m_settings->checks.minCover) {
        m_settings->checks.minCover = d.minCover();
        try {
            m_settings->saveDesignChecks();
        } catch (const RlError &e) {
            errorBox(QStringLiteral("出错：") + e.message());
        }
        refreshStale(); // a limit the checks of the results were made with
    }
    const LineElevation line = d.line();
    if (line == m_panel->segments().lineElevation())
        return;
    change(QStringLiteral("管线标高"), [&] {
        m_panel->segments().setLineElevation(line);
        return m_panel->selectedRow();
    });
}
