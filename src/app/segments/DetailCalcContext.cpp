// The conditions a line is calculated under, kept with its segment file: what saving writes, and
// the question when a loaded file was calculated under others ("切换" selects them, "保持当前"
// keeps the window's). A file naming a city or formula the catalogue no longer holds is said so,
// and nothing changes.
#include "app/segments/DetailCalcController.h"
#include "app/window/CataloguePanel.h"
#include "app/window/InputPanel.h"
#include "calc/StormCalcEngine.h"
#include "catalogue/CityBrowser.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "detail/DetailDataFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// Two texts of a number field: the same number however written ("3" and "3.0"), or the same text.
bool sameNumber(const QString &a, const QString &b)
{
    double x = 0, y = 0;
    if (ParseNumber(a.trimmed(), &x) && ParseNumber(b.trimmed(), &y))
        return x == y;
    return a.trimmed() == b.trimmed();
}

// The title is not compared: the formula is the one with that id, however it is named now.
bool sameContext(const DetailLineContext &a, const DetailLineContext &b)
{
    return a.province == b.province && a.city == b.city && a.formulaId == b.formulaId &&
           sameNumber(a.repeatYear, b.repeatYear) && sameNumber(a.t1, b.t1) && a.material == b.material &&
           sameNumber(a.slope, b.slope) && a.calcByInner == b.calcByInner;
}

// "广东/广州（中心城区）、公式一 2022 中心城区 P=1年": the formula as the city's selector names
// it now (index), or by its saved title and id when the city holds it no longer (index -1).
QString described(const DetailLineContext &c, int index)
{
    QString text = c.province + QLatin1Char('/') + c.city + QStringLiteral("、");
    if (c.formulaId.isEmpty())
        return text + QStringLiteral("公式按P-t自动计算");
    if (index >= 0)
        return text + FormulaSelectorText(index + 1, c.formulaTitle);
    return text + QStringLiteral("公式“%1”（编号%2）").arg(c.formulaTitle, c.formulaId);
}

QString detailsOf(const DetailLineContext &c)
{
    return QStringLiteral(
               "默认重现期P：%1年\n地面集水t1：%2分钟\n默认管道材质：%3\n默认坡度：%4‰\n按内径计算：%5")
        .arg(c.repeatYear, c.t1, c.material, c.slope,
             c.calcByInner ? QStringLiteral("是") : QStringLiteral("否"));
}
} // namespace

struct DetailCalcController::ContextSwitch {
    CatalogueSelection fromSelection, toSelection;
    DetailLineContext from, to;
};

void DetailCalcController::applyLineContext(const CatalogueSelection &selection, const DetailLineContext &c)
{
    m_input->EditStormTime->setText(c.t1);
    m_input->EditHengGuanPoDu->setText(c.slope);
    if (!c.material.isEmpty()) {
        const QSignalBlocker block(m_input->cbb_Pipe);
        m_input->cbb_Pipe->setCurrentIndex(m_input->cbb_Pipe->findText(c.material));
    }
    m_input->chk_CalcByInner->setChecked(c.calcByInner);
    if (selectCatalogue)
        selectCatalogue(selection, c.repeatYear);
}

void DetailCalcController::followSwitch(const ContextSwitch &change, bool undo)
{
    // Conditions the user chose since are left as they are.
    const std::optional<DetailLineContext> now = lineContext();
    const DetailLineContext &shown = undo ? change.to : change.from;
    if (!now || !sameContext(*now, shown))
        return;
    if (undo)
        applyLineContext(change.fromSelection, change.from);
    else
        applyLineContext(change.toSelection, change.to);
}

std::optional<DetailLineContext> DetailCalcController::lineContext() const
{
    const CalcRequest request = m_request();
    if (request.province.isEmpty() || request.city.isEmpty())
        return std::nullopt;
    DetailLineContext c;
    c.province = request.province;
    c.city = request.city;
    if (!request.isAuto && request.formulaIndex >= 0 &&
        request.formulaIndex < int(m_engine.FormulaList.size())) {
        const TFormulaObject &f = *m_engine.FormulaList[size_t(request.formulaIndex)].record;
        c.formulaId = f.id;
        c.formulaTitle = f.A_title;
    }
    c.repeatYear = request.fields.EditRepeatYear;
    c.t1 = request.fields.EditStormTime;
    c.material = request.pipeMaterial;
    c.slope = request.fields.EditHengGuanPoDu;
    c.calcByInner = request.chk_CalcByInner;
    return c;
}

std::shared_ptr<const DetailCalcController::ContextSwitch>
DetailCalcController::offerLineContext(const DetailLineContext &saved)
{
    const std::optional<DetailLineContext> current = lineContext();
    if (current && sameContext(saved, *current))
        return nullptr;
    // Where the saved city and formula are in the catalogue now; what is missing is named.
    CatalogueSelection wanted;
    wanted.province = saved.province;
    wanted.city = saved.city;
    wanted.formulaIndex = -1;
    QString missing;
    try {
        if (!m_engine.Provinces().contains(saved.province) ||
            !m_engine.CitiesOf(saved.province).contains(saved.city)) {
            missing = QStringLiteral("公式库中已没有城市“%1/%2”").arg(saved.province, saved.city);
        } else {
            const CitySelection city =
                SelectCityInFile(*m_engine.Catalogue(), m_engine.UserFile(), saved.province, saved.city);
            wanted.isAuto = city.isAuto;
            for (size_t i = 0; i < city.FormulaList.size() && !city.isAuto; ++i)
                if (!saved.formulaId.isEmpty() && city.FormulaList[i].record->id == saved.formulaId)
                    wanted.formulaIndex = int(i);
            if (!city.isAuto && wanted.formulaIndex < 0)
                missing = QStringLiteral("%1的公式中已没有这个公式").arg(saved.city);
        }
        if (missing.isEmpty() && !saved.material.isEmpty() && m_input->cbb_Pipe->findText(saved.material) < 0)
            missing = QStringLiteral("管道材质中已没有“%1”").arg(saved.material);
    } catch (const RlError &e) {
        errorBox(QStringLiteral("出错：") + e.message());
        return nullptr;
    }
    const QString conditions = described(saved, wanted.formulaIndex);
    if (!missing.isEmpty()) {
        message(QMessageBox::Warning, QStringLiteral("提示"),
                QStringLiteral("此管线保存时的计算条件为 %1，但%2，仍按当前的计算条件。")
                    .arg(conditions, missing));
        return nullptr;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("询问"),
                    QStringLiteral("此管线保存时的计算条件为 %1，是否切换到该条件？").arg(conditions),
                    QMessageBox::Yes | QMessageBox::No, dialogParent());
    box.setObjectName(QStringLiteral("DetailMessageBox"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("切换"));
    box.button(QMessageBox::No)->setText(QStringLiteral("保持当前"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setInformativeText(detailsOf(saved));
    if (box.exec() != QMessageBox::Yes)
        return nullptr;
    auto change = std::make_shared<ContextSwitch>();
    change->fromSelection = m_top->selection();
    change->toSelection = wanted;
    change->to = saved;
    applyLineContext(wanted, saved);
    // What the window shows after the switch (the formula as the selector names it now).
    if (const std::optional<DetailLineContext> shown = lineContext())
        change->to = *shown;
    if (!current)
        return nullptr; // nothing was selected before: there is no selection to go back to
    change->from = *current;
    return change;
}
