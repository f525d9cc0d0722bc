/*
 * Turns a return period, a duration, a time step and a peak coefficient into a Chicago design
 * storm and keeps it for display and export. The menu action and the catalogue's selection signal
 * go through FollowMain() to follow(), which stores the context, has publishedR() look up the
 * city's coefficient and ends in recompute(); the input widgets call recompute() directly. An
 * error text in m_contextError makes recompute() refuse, so the context has to be settled first. A
 * failed run leaves an empty storm, which is what hasStorm() tests.
 */
#include "app/tools/DesignStormWindow.h"

#include "app/tools/ToolWindowKeys.h"
#include "app/window/CataloguePanel.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"
#include "calc/DesignStorm.h"
#include "common/Error.h"
#include "common/NumberText.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

DesignStormWindow::DesignStormWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_storm(std::make_unique<Hyetograph>())
{
    // DesignStormWindowOf() finds the window by this name, so it must stay equal to kWindowName;
    // otherwise each use of the menu entry would build another window.
    setObjectName(QStringLiteral("FormDesignStorm"));
    setWindowTitle(QStringLiteral("设计暴雨雨型"));
    // Closing just hides the window, so the inputs survive until it is opened again and the
    // calculation sheet can still take its storm.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildWidgets();
    resize(1180, 700);
}

// Defined here because the header merely forward-declares Hyetograph, and unique_ptr needs the
// full type to delete it.
DesignStormWindow::~DesignStormWindow() = default;

QWidget *DesignStormWindow::buildInputs()
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    const auto field = [&](QWidget *w, const char *name, const QString &caption) {
        auto *label = new QLabel(caption, box);
        label->setBuddy(w);
        w->setObjectName(QLatin1String(name));
        w->setAccessibleName(caption);
        row->addWidget(label);
        row->addWidget(w);
    };
    m_PEdit = new QLineEdit(box);
    m_PEdit->setMaximumWidth(80);
    field(m_PEdit, "EditStormP", QStringLiteral("重现期P(年)："));
    m_durationBox = new QComboBox(box);
    m_durationBox->setEditable(true);
    for (int T : {60, 120, 180, 360, 720, 1440})
        m_durationBox->addItem(QString::number(T));
    m_durationBox->setCurrentText(QStringLiteral("120"));
    field(m_durationBox, "cbb_StormDuration", QStringLiteral("降雨历时T(分钟)："));
    m_stepBox = new QComboBox(box);
    for (double dt : StormSteps())
        m_stepBox->addItem(FormatGeneral(dt), dt);
    // The default has to be among StormSteps(): findData() gives -1 for a missing value, which
    // would leave no step selected.
    m_stepBox->setCurrentIndex(m_stepBox->findData(DefaultStormStep));
    field(m_stepBox, "cbb_StormStep", QStringLiteral("时间步长Δt(分钟)："));
    m_rEdit = new QLineEdit(box);
    m_rEdit->setMaximumWidth(80);
    field(m_rEdit, "EditPeakR", QStringLiteral("雨峰系数r："));
    auto *go = new QPushButton(QStringLiteral("生成"), box);
    go->setObjectName(QStringLiteral("btn_MakeStorm"));
    go->setAccessibleName(go->text());
    go->setDefault(true);
    connect(go, &QPushButton::clicked, this, [this] { recompute(); });
    row->addWidget(go);
    row->addStretch(1);
    for (QLineEdit *e : {m_PEdit, m_rEdit})
        connect(e, &QLineEdit::returnPressed, this, [this] { recompute(); });
    // activated reports a choice by the user, not a change made by code, so filling the boxes from
    // code starts no calculation.
    connect(m_durationBox, &QComboBox::activated, this, [this] { recompute(); });
    connect(m_stepBox, &QComboBox::activated, this, [this] { recompute(); });
    return box;
}

void DesignStormWindow::buildWidgets()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    m_contextLabel = new QLabel(this);
    m_contextLabel->setObjectName(QStringLiteral("LabelContext"));
    m_contextLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_contextLabel->setWordWrap(true);
    root->addWidget(m_contextLabel);
    root->addWidget(buildInputs());
    m_rLabel = new QLabel(this);
    m_rLabel->setObjectName(QStringLiteral("LabelPeakR"));
    m_rLabel->setWordWrap(true);
    m_rLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    root->addWidget(m_rLabel);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    root->addWidget(splitter, 1);
    buildChartAndTable(splitter);
    m_summaryLabel = new QLabel(this);
    m_summaryLabel->setObjectName(QStringLiteral("LabelStormSummary"));
    m_summaryLabel->setWordWrap(true);
    m_summaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    root->addWidget(m_summaryLabel);

    auto *buttons = new QHBoxLayout;
    const auto button = [&](const char *name, const QString &caption, auto handler) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(caption);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
    };
    button("btn_CopyTable", QStringLiteral("复制表格"), [this] { copyTable(); });
    AddCopyAndCloseKeys(this, [this] { copyTable(); });
    // The number tells chooseAndExport() which format is wanted, so each must stay with its
    // caption.
    button("btn_ExportCsv", QStringLiteral("导出CSV…"), [this] { chooseAndExport(0); });
    button("btn_ExportXlsx", QStringLiteral("导出xlsx…"), [this] { chooseAndExport(1); });
    button("btn_ExportSwmm", QStringLiteral("导出SWMM…"), [this] { chooseAndExport(2); });
    button("btn_ExportText", QStringLiteral("导出时间-雨强文本…"), [this] { chooseAndExport(3); });
    buttons->addStretch(1);
    button("btn_Close", QStringLiteral("关闭"), [this] { close(); });
    root->addLayout(buttons);
}

bool DesignStormWindow::hasStorm() const
{
    return !m_storm->steps.empty();
}

// The reference stays valid while the window lives, but recompute() overwrites the object behind
// it, so copy what must outlast the next run.
const Hyetograph &DesignStormWindow::storm() const
{
    return *m_storm;
}

QString DesignStormWindow::messageText() const
{
    return m_summaryLabel->text();
}

void DesignStormWindow::follow(StormCalcEngine *engine, const QString &province, const QString &city,
                               int formulaIndex, const QString &P)
{
    if (m_PEdit->text().trimmed().isEmpty())
        m_PEdit->setText(P);
    // A null catalogue covers both a missing engine and a closed database. Past the m_db check
    // below, an empty m_contextError therefore means that m_engine can be dereferenced.
    FormulaCatalogue *db = engine && engine->IsCatalogueOpen() ? engine->Catalogue() : nullptr;
    // The formula lines are compared by content, since a formula's text can change while its index
    // and the city stay the same.
    const QStringList userLines = engine ? engine->UserFormulaLines() : QStringList();
    const bool same = engine == m_engine && db == m_db && userLines == m_userLines &&
                      province == m_province && city == m_city && formulaIndex == m_formulaIndex;
    // An unchanged context keeps the storm on show, so raising the window does not recalculate.
    // After a context error the same values are tried again.
    if (same && m_contextError.isEmpty())
        return;
    m_engine = engine;
    m_db = db;
    m_userLines = userLines;
    m_province = province;
    m_city = city;
    m_formulaIndex = formulaIndex;
    m_contextError.clear();
    if (!m_db)
        m_contextError = QStringLiteral("公式数据库没有打开");
    else if (city.isEmpty())
        m_contextError = QStringLiteral("没有选中城市");
    m_contextLabel->setText(QStringLiteral("%1-%2").arg(m_province, m_city));
    // publishedR() goes first because a failed lookup fills m_contextError, which recompute() then
    // shows instead of building a storm.
    publishedR();
    recompute();
}

// What the catalogue publishes for the city is shown beside the field, which stays the user's.
void DesignStormWindow::publishedR()
{
    m_rLabel->clear();
    m_rEdit->setPlaceholderText(QString());
    if (!m_contextError.isEmpty())
        return;
    try {
        CatalogueSelection where;
        where.province = m_province;
        where.city = m_city;
        where.formulaIndex = m_formulaIndex;
        const std::optional<PeakCoefficient> c = PublishedPeakCoefficient(*m_engine, where);
        if (c) {
            // The published value appears as placeholder text, so the field itself stays empty and
            // recompute() leaves userR unset.
            m_rEdit->setPlaceholderText(FormatGeneral(c->r));
            m_rLabel->setText(QStringLiteral("城市公布的雨峰系数 r=%1（%2；适用历时 %3）。r 留空即取此值。")
                                  .arg(FormatGeneral(c->r), c->source, c->durations));
        } else {
            m_rLabel->setText(QStringLiteral("城市没有公布雨峰系数 r：请输入 r（0<r<1）。"));
        }
    } catch (const RlError &e) {
        m_contextError = e.message();
    }
}

// Clears the storm before reading anything, so a false return never leaves the result of older
// inputs in m_storm. With P "3", duration "120" and an empty r, the request carries 3 and 120 and
// no userR; typing 0.4 for r sets userR to 0.4.
bool DesignStormWindow::recompute()
{
    *m_storm = Hyetograph();
    if (!m_contextError.isEmpty()) {
        showMessage(m_contextError);
        return false;
    }
    DesignStormRequest request;
    const auto number = [](const QString &text, double *out) { return ParseNumber(text.trimmed(), out); };
    if (!number(m_PEdit->text(), &request.P)) {
        showMessage(QStringLiteral("请输入重现期P"));
        return false;
    }
    if (!number(m_durationBox->currentText(), &request.duration)) {
        showMessage(QStringLiteral("降雨历时T不是数值"));
        return false;
    }
    request.step = m_stepBox->currentData().toDouble();
    // An empty r is a valid answer and differs from 0: it leaves the choice of coefficient to
    // BuildChicagoStorm().
    if (!m_rEdit->text().trimmed().isEmpty()) {
        double r = 0;
        if (!number(m_rEdit->text(), &r)) {
            showMessage(QStringLiteral("雨峰系数r不是数值"));
            return false;
        }
        request.userR = r;
    }
    try {
        CalcRequest where;
        where.province = m_province;
        where.city = m_city;
        where.formulaIndex = m_formulaIndex;
        *m_storm = BuildChicagoStorm(*m_engine, where, request);
    } catch (const RlError &e) {
        *m_storm = Hyetograph();
        showMessage(e.message());
        return false;
    }
    showStorm();
    return true;
}

// ---- the main window's entry ----

namespace
{
const char *const kWindowName = "FormDesignStorm";

void FollowMain(TFormStormCalc *main, DesignStormWindow *w)
{
    const CatalogueSelection &selected = main->TopGroup()->selection();
    w->follow(&main->Engine(), selected.province, selected.city, selected.formulaIndex,
              main->BottomGroup()->EditRepeatYear->text());
}
} // namespace

// Returns null until the menu entry has been used for the first time.
DesignStormWindow *DesignStormWindowOf(TFormStormCalc *main)
{
    return main->findChild<DesignStormWindow *>(QLatin1String(kWindowName), Qt::FindDirectChildrenOnly);
}

void SetupDesignStormWindow(TFormStormCalc *main)
{
    QMenu *tools = main->findChild<QMenu *>(QStringLiteral("menu_Tools"));
    auto *entry = new QAction(QStringLiteral("设计暴雨雨型…"), main);
    entry->setObjectName(QStringLiteral("menu_DesignStorm"));
    if (tools) {
        const QList<QAction *> actions = tools->actions();
        // insertAction() places the entry before the given action, so the one after the curves
        // entry is passed: with curves at index 2 of 5, that is index 3. If curves is last or not
        // in the menu, null appends the entry at the end.
        const qsizetype at = actions.indexOf(main->menu_Curves);
        tools->insertAction(at >= 0 && at + 1 < actions.size() ? actions.at(at + 1) : nullptr, entry);
    }
    QObject::connect(main->TopGroup(), &CataloguePanel::selectionChanged, main, [main] {
        DesignStormWindow *w = DesignStormWindowOf(main);
        // A hidden window ignores selection changes; the menu action below brings it up to date
        // when it is shown again.
        if (w && w->isVisible())
            FollowMain(main, w);
    });
    QObject::connect(entry, &QAction::triggered, main, [main] {
        DesignStormWindow *w = DesignStormWindowOf(main);
        if (!w)
            w = new DesignStormWindow(main);
        w->show();
        w->raise();
        w->activateWindow();
        FollowMain(main, w);
    });
}
