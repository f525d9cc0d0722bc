/*
 * Builds a dialog that checks one existing pipe, recalculates as its inputs are edited, and is
 * opened from a menu entry of the main window. Data comes in through three setters: the engine
 * fills the material list, the selection resolves the city, and the inputs seed the fields. Each
 * setter ends in recompute(), which reads the widgets, runs the check and shows either the result
 * text or a single failure. Code that fills widgets raises m_filling so that half-filled states
 * are not checked. Setting the engine drops the selection, so the selection has to be set after
 * it.
 */
#include "app/tools/PipeCheckDialog.h"

#include "app/window/CataloguePanel.h"
#include "app/window/InputPanel.h"
#include "app/window/UiFonts.h"
#include "app/window/UnitStormCalc.h"
#include "calc/CalcMode.h"
#include "calc/InputRules.h"
#include "common/Error.h"
#include "common/NumberText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolTip>
#include <QVBoxLayout>

namespace
{
// The caption serves assistive technology only; the visible label comes from the form row that the
// constructor adds.
QLineEdit *makeField(QWidget *parent, const char *name, const QString &caption)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(caption);
    return e;
}

QComboBox *makeList(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setAccessibleName(caption);
    return c;
}

// showFailure() puts this on the widget at fault and recompute() removes it by setting an empty
// style sheet, so a style sheet set on these inputs for another purpose would be lost at the next
// check.
const char *const kBadField = "border: 1px solid #d00000;";
} // namespace

// The widgets are created first, then laid out, then given default values, and connected last, so
// filling in the defaults sets off no handler.
PipeCheckDialog::PipeCheckDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PipeCheckDialog"));
    setWindowTitle(QStringLiteral("现状管道校核"));
    setFont(YaHeiPointFont(9));

    LabelCheckSelection = new QLabel(this);
    LabelCheckSelection->setObjectName(QStringLiteral("LabelCheckSelection"));
    LabelCheckSelection->setWordWrap(true);
    cbb_CheckMaterial = makeList(this, "cbb_CheckMaterial", QStringLiteral("管道材质"));
    cbb_CheckDiameter = makeList(this, "cbb_CheckDiameter", QStringLiteral("管径"));
    chk_CheckByInner = new QCheckBox(QStringLiteral("按内径计算"), this);
    chk_CheckByInner->setObjectName(QStringLiteral("chk_CheckByInner"));
    EditCheckSlope = makeField(this, "EditCheckSlope", QStringLiteral("管道坡度(‰)"));
    EditCheckFullness = makeField(this, "EditCheckFullness", QStringLiteral("充满度h/D"));
    // Full flow is the starting value. setInputs() does not touch this field, so the value stays
    // until the user edits it.
    EditCheckFullness->setText(QStringLiteral("1.0"));
    EditCheckArea = makeField(this, "EditCheckArea", QStringLiteral("汇水面积F(m²)"));
    EditCheckPsi = makeField(this, "EditCheckPsi", QStringLiteral("综合径流系数ψ"));
    EditCheckT = makeField(this, "EditCheckT", QStringLiteral("降雨历时t(分钟)"));
    EditCheckP = makeField(this, "EditCheckP", QStringLiteral("重现期P(年)"));
    LabelCheckError = new QLabel(this);
    LabelCheckError->setObjectName(QStringLiteral("LabelCheckError"));
    LabelCheckError->setWordWrap(true);
    LabelCheckError->setStyleSheet(QStringLiteral("color: #d00000;"));
    MemoCheckResult = new QPlainTextEdit(this);
    MemoCheckResult->setObjectName(QStringLiteral("MemoCheckResult"));
    MemoCheckResult->setAccessibleName(QStringLiteral("校核结果"));
    MemoCheckResult->setReadOnly(true);
    MemoCheckResult->setMinimumSize(520, 170);

    auto *pipeRow = new QHBoxLayout;
    pipeRow->addWidget(cbb_CheckDiameter, 1);
    pipeRow->addWidget(chk_CheckByInner);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("管道材质："), cbb_CheckMaterial);
    form->addRow(QStringLiteral("管径："), pipeRow);
    form->addRow(QStringLiteral("管道坡度(‰)："), EditCheckSlope);
    form->addRow(QStringLiteral("充满度h/D："), EditCheckFullness);
    form->addRow(QStringLiteral("汇水面积F(m²)："), EditCheckArea);
    form->addRow(QStringLiteral("综合径流系数ψ："), EditCheckPsi);
    form->addRow(QStringLiteral("降雨历时t(分钟)："), EditCheckT);
    form->addRow(QStringLiteral("重现期P(年)："), EditCheckP);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelCheckSelection);
    layout->addLayout(form);
    layout->addWidget(LabelCheckError);
    layout->addWidget(MemoCheckResult, 1);

    // setInputs() ends in recompute(), which writes to the error label and the result box, so both
    // must exist by now. With no engine set yet, that first run only shows that the database is
    // not open.
    FieldTexts f = DesignedFieldDefaults();
    ApplyModeDefaults(CalcMode::OutdoorEstimate, f);
    setInputs(f, QString(), false);

    // textChanged also fires for setText() from code, so without m_filling a call of setInputs()
    // could run a check after each field, on a mix of old and new values.
    for (QLineEdit *e :
         {EditCheckSlope, EditCheckFullness, EditCheckArea, EditCheckPsi, EditCheckT, EditCheckP})
        connect(e, &QLineEdit::textChanged, this, [this] { recompute(); });
    // The sizes are refilled before the check because until then the diameter list still belongs
    // to the previous material.
    connect(cbb_CheckMaterial, &QComboBox::currentIndexChanged, this, [this] {
        fillDiameters();
        recompute();
    });
    connect(cbb_CheckDiameter, &QComboBox::currentIndexChanged, this, [this] { recompute(); });
    connect(chk_CheckByInner, &QCheckBox::toggled, this, [this] { recompute(); });
}

PipeCheckDialog::~PipeCheckDialog() = default;

// A null engine is accepted: the lists end up empty and recompute() says that the database is not
// open. The chosen material is kept by name if the new catalogue has it. setSelection() must
// follow before a check can run.
void PipeCheckDialog::setEngine(StormCalcEngine *engine)
{
    m_engine = engine;
    m_hasSelection = false; // the city is looked up again in the engine's catalogue
    FormulaCatalogue *db = engine ? engine->Catalogue() : nullptr;
    const QString keep = cbb_CheckMaterial->currentText();
    QStringList materials;
    if (db && db->IsOpen()) {
        try {
            materials = db->LoadPipeList();
        } catch (const RlError &) {
            materials.clear(); // recompute() names the failure
        }
    }
    // Clearing and refilling the list emits index changes. The flag holds back only recompute();
    // the material handler still calls fillDiameters(), which is why that method restores the flag
    // it found instead of clearing it.
    m_filling = true;
    cbb_CheckMaterial->clear();
    cbb_CheckMaterial->addItems(materials);
    const int at = int(materials.indexOf(keep));
    // A kept material found at 2 selects 2, one not found (-1) falls back to 0, and an empty list
    // gives -1, which recompute() reports as no material chosen.
    cbb_CheckMaterial->setCurrentIndex(at >= 0 ? at : (materials.isEmpty() ? -1 : 0));
    m_filling = false;
    fillDiameters();
    recompute();
}

// Stores the context and names it in the label. m_hasSelection becomes true only once CityOf() has
// returned, so after any failure here recompute() asks for a city instead of running a check. The
// engine has to be set beforehand.
void PipeCheckDialog::setSelection(const CalcRequest &context)
{
    m_context = context;
    m_hasSelection = false;
    QString text;
    if (context.province.isEmpty() || context.city.isEmpty()) {
        text = QStringLiteral("没有选中城市");
    } else {
        try {
            // Thrown so that a missing engine takes the same path to the label as a failed city
            // lookup.
            if (!m_engine)
                throw RlError(QStringLiteral("公式数据库没有打开"));
            // A city with no formula chosen still counts as a selection: only the label changes,
            // and recompute() shows whatever status the check returns for it.
            const CitySelection &sel = m_engine->CityOf(context);
            m_hasSelection = true;
            text = context.province + QLatin1Char(' ') + context.city + QStringLiteral("：");
            // The index counts from 0: with three selector items, 0 to 2 name a formula, while -1
            // or 3 gives the text for no formula chosen.
            const int i = context.formulaIndex;
            if (sel.isAuto)
                text += QStringLiteral("按P、t自动选用公式");
            else if (i >= 0 && i < int(sel.selectorItems.size()))
                text += sel.selectorItems.at(i); // as the main window's formula selector names it
            else
                text += QStringLiteral("没有选中公式");
        } catch (const RlError &e) {
            text = QStringLiteral("出错：") + e.message();
        }
    }
    LabelCheckSelection->setText(text);
    recompute();
}

// Replaces the inputs and checks once at the end. The material list must already be filled by
// setEngine(); a material that is empty or not in the list leaves the current choice alone.
void PipeCheckDialog::setInputs(const FieldTexts &fields, const QString &material, bool byInner)
{
    m_filling = true;
    EditCheckSlope->setText(fields.EditHengGuanPoDu);
    EditCheckArea->setText(fields.EditFlowArea);
    EditCheckPsi->setText(fields.EditRunoffCoefficient);
    EditCheckT->setText(fields.EditStormTime);
    EditCheckP->setText(fields.EditRepeatYear);
    chk_CheckByInner->setChecked(byInner);
    const int at = material.isEmpty() ? -1 : cbb_CheckMaterial->findText(material);
    if (at >= 0)
        cbb_CheckMaterial->setCurrentIndex(at);
    // Lowered before the last two calls, since recompute() returns at once while the flag is up.
    m_filling = false;
    fillDiameters();
    recompute();
}

// Rebuilds the sizes for the current material and selects the previous nominal size again if the
// new list has it. It does not check; callers run recompute() afterwards.
void PipeCheckDialog::fillDiameters()
{
    // With nothing selected this reads 0, which matches no real size, so the middle one is chosen
    // below.
    const double keep = cbb_CheckDiameter->currentData().toDouble();
    const bool wasFilling = m_filling;
    m_filling = true;
    cbb_CheckDiameter->clear();
    FormulaCatalogue *db = m_engine ? m_engine->Catalogue() : nullptr;
    const QString material = cbb_CheckMaterial->currentText();
    if (db && db->IsOpen() && !material.isEmpty()) {
        try {
            const QString prefix = db->Pipe(material) ? db->Pipe(material)->Prefix : QString();
            // The inner diameter is shown only where it differs: 300 with inner 300 reads as 300,
            // with inner 290 it gains （内径290）. The item data holds the nominal size in both cases,
            // and that is what recompute() passes on.
            for (const auto &[nominal, inner] : PipeDiametersOf(*db, material)) {
                QString text = prefix + FormatGeneral(nominal);
                if (inner != nominal)
                    text += QStringLiteral("（内径%1）").arg(FormatGeneral(inner));
                cbb_CheckDiameter->addItem(text, nominal);
            }
        } catch (const RlError &) {
            cbb_CheckDiameter->clear(); // recompute() names the failure
        }
    }
    // Five sizes without a match select index 2, a single size selects 0. In an empty list index 0
    // does not exist, so the current index stays -1 and recompute() reports that the material has
    // no diameter.
    const int at = cbb_CheckDiameter->findData(keep);
    // A new material starts at a middle size rather than its smallest.
    cbb_CheckDiameter->setCurrentIndex(at >= 0 ? at : cbb_CheckDiameter->count() / 2);
    m_filling = wasFilling;
}

// Material and diameter are lists, not line edits, so recompute() maps them itself. For them and
// any other value this returns null, which showFailure() takes as a message without a marked
// field.
QLineEdit *PipeCheckDialog::fieldOf(PipeCheckField field) const
{
    switch (field) {
    case PipeCheckField::Slope:
        return EditCheckSlope;
    case PipeCheckField::Fullness:
        return EditCheckFullness;
    case PipeCheckField::Area:
        return EditCheckArea;
    case PipeCheckField::RunoffCoefficient:
        return EditCheckPsi;
    case PipeCheckField::Duration:
        return EditCheckT;
    case PipeCheckField::ReturnPeriod:
        return EditCheckP;
    default:
        return nullptr;
    }
}

// Shows one failure and empties the result box, so that no earlier result stands beside an error.
// The field may be null when the failure belongs to no single input. m_result is left as the
// caller set it.
void PipeCheckDialog::showFailure(QWidget *field, const QString &message)
{
    LabelCheckError->setText(message);
    MemoCheckResult->clear();
    if (!field)
        return;
    field->setStyleSheet(QLatin1String(kBadField));
    field->setToolTip(message);
    // The balloon where the engineer is typing; a field not being edited keeps its mark only.
    if (field->hasFocus() && field->isVisible())
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), message, field);
}

// Checks preconditions from the general to the particular and stops at the first failure:
// database, selection, material, diameter, then the numbers. It runs while the user types, so an
// unfinished number is an ordinary case whose mark goes at the next valid edit.
void PipeCheckDialog::recompute()
{
    if (m_filling)
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{cbb_CheckMaterial, cbb_CheckDiameter, EditCheckSlope,
                                                       EditCheckFullness, EditCheckArea, EditCheckPsi,
                                                       EditCheckT, EditCheckP}) {
        w->setStyleSheet(QString());
        w->setToolTip(QString());
    }
    LabelCheckError->clear();
    // Reset before the early returns, so that result() does not hand out an earlier check after a
    // failure.
    m_result = PipeCheckResult();
    FormulaCatalogue *db = m_engine ? m_engine->Catalogue() : nullptr;
    if (!db || !db->IsOpen())
        return showFailure(nullptr, QStringLiteral("公式数据库没有打开"));
    if (!m_hasSelection)
        return showFailure(nullptr, QStringLiteral("请先在主窗口中选择城市和公式"));
    if (cbb_CheckMaterial->currentIndex() < 0)
        return showFailure(cbb_CheckMaterial, QStringLiteral("出错：请选择管道材质"));
    if (cbb_CheckDiameter->currentIndex() < 0)
        return showFailure(cbb_CheckDiameter,
                           QStringLiteral("出错：%1没有可用的管径").arg(cbb_CheckMaterial->currentText()));

    PipeCheckInput in;
    in.material = cbb_CheckMaterial->currentText();
    in.diameter = cbb_CheckDiameter->currentData().toDouble();
    in.byInner = chk_CheckByInner->isChecked();
    // Pairs each field with the member it fills and the name used in the message. The order of the
    // rows decides which of several bad fields is reported.
    const struct {
        QLineEdit *field;
        double PipeCheckInput::*value;
        const char *label;
    } numbers[] = {
        {EditCheckSlope, &PipeCheckInput::slope, "[管道坡度(‰)]"},
        {EditCheckFullness, &PipeCheckInput::fullness, "[充满度h/D]"},
        {EditCheckArea, &PipeCheckInput::F, "[汇水面积F]"},
        {EditCheckPsi, &PipeCheckInput::psi, "[综合径流系数ψ]"},
        {EditCheckT, &PipeCheckInput::t, "[降雨历时t(分钟)：]"},
        {EditCheckP, &PipeCheckInput::P, "[重现期P]"},
    };
    for (const auto &n : numbers)
        if (!ReadNumber(n.field->text(), &(in.*n.value)))
            return showFailure(n.field,
                               QStringLiteral("出错：%1数值有误，请检查！").arg(QString::fromUtf8(n.label)));

    m_result = CheckExistingPipe(*m_engine, m_context, in);
    // An input error marks the widget the check names; the last two statuses belong to no field
    // and show their text only.
    switch (m_result.status) {
    case PipeCheckResult::Status::Ok:
        MemoCheckResult->setPlainText(PipeCheckText(in, m_result));
        return;
    case PipeCheckResult::Status::InputError: {
        QWidget *field =
            m_result.field == PipeCheckField::Material   ? static_cast<QWidget *>(cbb_CheckMaterial)
            : m_result.field == PipeCheckField::Diameter ? static_cast<QWidget *>(cbb_CheckDiameter)
                                                         : fieldOf(m_result.field);
        return showFailure(field, m_result.message);
    }
    case PipeCheckResult::Status::NoFormula:
    case PipeCheckResult::Status::Error:
        return showFailure(nullptr, PipeCheckText(in, m_result));
    }
}

namespace
{
// Copies just the catalogue part of the request and the check settings; the remaining members keep
// their defaults, because the pipe's numbers come from the dialog's own fields.
CalcRequest SelectionOf(TFormStormCalc &window)
{
    CalcRequest r;
    static_cast<CatalogueSelection &>(r) = window.TopGroup()->selection();
    r.checkSettings = window.designCheckSettings();
    return r;
}

// The order matters: setEngine() clears the selection, so calling it second would leave the dialog
// asking for a city.
void Refresh(TFormStormCalc &window, PipeCheckDialog &dialog)
{
    dialog.setEngine(&window.Engine());
    dialog.setSelection(SelectionOf(window));
}
} // namespace

// The dialog is created at the first trigger and reused afterwards; the window is its parent and
// owns it.
void WirePipeCheckEntry(TFormStormCalc &window)
{
    QAction *entry = window.menu_PipeCheck;
    entry->setEnabled(true);
    // Both handlers share this one pointer. QPointer turns null when the dialog is destroyed, so
    // the next trigger would create a new one.
    auto dialog = std::make_shared<QPointer<PipeCheckDialog>>();
    QObject::connect(entry, &QAction::triggered, &window, [&window, dialog] {
        if (!*dialog) {
            *dialog = new PipeCheckDialog(&window);
            // Comes before setInputs(), which can select the material only in a list that is
            // already filled.
            Refresh(window, **dialog);
            // Starting values: the outdoor estimate's fields when that mode is on, else its defaults.
            const InputPanel *in = window.BottomGroup();
            const CalcModeTraits &estimate = TraitsOf(CalcMode::OutdoorEstimate);
            FieldTexts f = DesignedFieldDefaults();
            ApplyModeDefaults(estimate.mode, f);
            QString material;
            if (in->mode() == estimate.mode) {
                f = in->fieldTexts();
                material = in->cbb_Pipe->currentText();
            } else if (in->cbb_Pipe->count() >= estimate.pipeMaterialPosition) {
                // The position counts from 1: position 3 needs at least three items and reads
                // index 2.
                material = in->cbb_Pipe->itemText(estimate.pipeMaterialPosition - 1);
            }
            (**dialog).setInputs(f, material, in->chk_CalcByInner->isChecked());
        } else {
            // Reopening brings only the engine, city and formula up to date; slope, area and the
            // other typed numbers stay as the user left them.
            Refresh(window, **dialog);
        }
        (**dialog).show();
        (**dialog).raise();
        (**dialog).activateWindow();
    });
    // The dialog follows each completed change of the main window's city and formula while it
    // is open.
    QObject::connect(window.TopGroup(), &CataloguePanel::selectionChanged, &window, [&window, dialog] {
        // A hidden dialog is skipped, since the next trigger refreshes it anyway.
        if (*dialog && (**dialog).isVisible())
            Refresh(window, **dialog);
    });
}
