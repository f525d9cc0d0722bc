/*
 * Builds the curves window, keeps track of the selection it draws for and ties it to the main
 * window. follow() stores the engine, province, city and formula index, puts any reason for
 * drawing nothing in m_contextError and calls recomputeAll(). That drops the cached curves,
 * rebuilds the table, hands the formula to the solving panel and redraws, in this order. Changes
 * of unit take a shorter path, refreshing only the table and the plot. At the end of the file, the
 * main window's signals are connected so that an open window follows the selection and a hidden
 * one catches up when opened.
 */
#include "app/tools/CurvesWindow.h"

#include "app/tools/CurvesChart.h"
#include "app/tools/IntensitySolvePanel.h"
#include "app/tools/ToolWindowKeys.h"
#include "app/window/CataloguePanel.h"
#include "app/window/UnitStormCalc.h"
#include "calc/IntensitySolve.h"
#include "calc/IntensityTable.h"
#include "common/Error.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

// m_table and m_durations are set before buildWidgets() runs, because the durations field is
// filled from m_durations while it is being built.
CurvesWindow::CurvesWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_table(std::make_unique<IntensityTable>()),
      m_durations(DefaultTableDurations())
{
    // CurvesWindowOf() finds the window by this name, so it must stay equal to kWindowName below;
    // otherwise each use of the menu would create another window.
    setObjectName(QStringLiteral("FormCurves"));
    setWindowTitle(QStringLiteral("暴雨强度曲线"));
    // Closing only hides the window. The menu entry finds the same object again, with its ticks,
    // durations and unit as they were left.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildWidgets();
    resize(1240, 720);
}

// Defined here and not in the header, where IntensityTable and Curve are only declared: the
// unique_ptr members need the complete types to delete them.
CurvesWindow::~CurvesWindow() = default;

void CurvesWindow::buildWidgets()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);

    auto *top = new QHBoxLayout;
    m_contextLabel = new QLabel(this);
    m_contextLabel->setObjectName(QStringLiteral("LabelContext"));
    m_contextLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(m_contextLabel, 1);
    auto *unitCaption = new QLabel(QStringLiteral("单位："), this);
    top->addWidget(unitCaption);
    m_unitBox = new QComboBox(this);
    m_unitBox->setObjectName(QStringLiteral("cbb_Unit"));
    m_unitBox->setAccessibleName(QStringLiteral("单位"));
    // Each entry carries its enum value as item data. unit() and setUnit() work through that data,
    // so captions and order can change freely.
    for (IntensityUnit u : {IntensityUnit::LsHa, IntensityUnit::MmMin, IntensityUnit::MmH})
        m_unitBox->addItem(IntensityUnitCaption(u), int(u));
    unitCaption->setBuddy(m_unitBox);
    top->addWidget(m_unitBox);
    root->addLayout(top);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    root->addWidget(splitter, 1);
    QWidget *left = buildChartSide(splitter);
    QWidget *right = buildTableSide(splitter);
    // Adding both sides explicitly fixes their order, on which the indexes of the stretch factors
    // and the two sizes depend.
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // The table of nine return periods fits beside the plot without scrolling.
    splitter->setSizes({650, 574});

    // Buttons.
    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const QString &caption, auto handler) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(caption);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    button("btn_CopyTable", QStringLiteral("复制表格"), [this] { copyTable(); });
    AddCopyAndCloseKeys(this, [this] { copyTable(); });
    // The number selects the kind of export in chooseAndExport(): 0 the plot, 1 CSV, 2 xlsx.
    button("btn_ExportPlot", QStringLiteral("导出曲线图…"), [this] { chooseAndExport(0); });
    button("btn_ExportCsv", QStringLiteral("导出CSV…"), [this] { chooseAndExport(1); });
    button("btn_ExportXlsx", QStringLiteral("导出xlsx…"), [this] { chooseAndExport(2); });
    buttons->addStretch(1);
    button("btn_Close", QStringLiteral("关闭"), [this] { close(); });
    root->addLayout(buttons);

    // Connected last, because adding the first entry to the box moves its index from -1 to 0. An
    // earlier connection would call refreshTable() before the grid and an engine exist.
    connect(m_unitBox, &QComboBox::currentIndexChanged, this, [this] {
        refreshTable();
        redraw();
    });
}

IntensityUnit CurvesWindow::unit() const
{
    return IntensityUnit(m_unitBox->currentData().toInt());
}

// Goes through the combo box, so a real change refreshes the table and plot by its signal, and
// setting the current unit again does nothing.
void CurvesWindow::setUnit(IntensityUnit unit)
{
    m_unitBox->setCurrentIndex(m_unitBox->findData(int(unit)));
}

// The reference stays good for the window's life, as refreshTable() assigns into the same object;
// its contents change with each refresh.
const IntensityTable &CurvesWindow::table() const
{
    return *m_table;
}

QString CurvesWindow::notesText() const
{
    return m_notesLabel->text();
}

QString CurvesWindow::pointText() const
{
    return m_pointText;
}

void CurvesWindow::addPanel(QWidget *panel)
{
    m_panelArea->addWidget(panel);
}

// Decides whether anything relevant changed, then takes over the new context and recomputes. A
// null engine or a closed catalogue is allowed and ends up as a message in m_contextError.
void CurvesWindow::follow(StormCalcEngine *engine, const QString &province, const QString &city,
                          int formulaIndex)
{
    FormulaCatalogue *db = engine && engine->IsCatalogueOpen() ? engine->Catalogue() : nullptr;
    const QStringList userLines = engine ? engine->UserFormulaLines() : QStringList();
    // This test alone is not enough to return early: after an error the next call always tries
    // again, even with the same arguments. For an automatic city, going from formula index 1 to 2
    // returns early and m_formulaIndex stays 1.
    const bool sameCity = engine == m_engine && db == m_db && userLines == m_userLines &&
                          province == m_province && city == m_city;
    // An automatic city chooses its own formula: the selector's entry changes nothing.
    if (sameCity && (m_isAuto || formulaIndex == m_formulaIndex) && m_contextError.isEmpty())
        return;
    m_engine = engine;
    m_db = db;
    m_userLines = userLines;
    m_province = province;
    m_city = city;
    m_formulaIndex = formulaIndex;
    m_contextError.clear();
    m_isAuto = false;
    if (!m_db) {
        m_contextError = QStringLiteral("公式数据库没有打开");
    } else if (city.isEmpty()) {
        m_contextError = QStringLiteral("没有选中城市");
    } else {
        // Asking for the city tells whether it picks its formula automatically. A city the engine
        // refuses becomes the context's error and the exception goes no further.
        try {
            CatalogueSelection selection;
            selection.province = province;
            selection.city = city;
            m_isAuto = m_engine->CityOf(selection).isAuto;
        } catch (const RlError &e) {
            m_contextError = e.message();
        }
    }
    // Runs after an error as well, so that the previous city's numbers do not stay on show.
    recomputeAll();
}

// The curves go first, since they are cached by P alone and would otherwise be reused for another
// city. The table comes before the context text, which takes the common formula from it.
void CurvesWindow::recomputeAll()
{
    m_curves.clear();
    QString context = QStringLiteral("%1-%2").arg(m_province, m_city);
    if (m_isAuto)
        context += QStringLiteral("（按条件自动选用公式）");
    refreshTable();
    const QString formula = m_table->commonFormula();
    if (!formula.isEmpty())
        context += QStringLiteral("    公式：") + formula;
    m_contextLabel->setText(context);
    if (m_contextError.isEmpty()) {
        CalcRequest request;
        request.province = m_province;
        request.city = m_city;
        request.formulaIndex = m_formulaIndex;
        m_solvePanel->setIntensityFunction(IntensityFunctionOf(*m_engine, request), context);
    } else {
        // An empty function leaves the panel nothing to solve with; the second argument passes the
        // reason along.
        m_solvePanel->setIntensityFunction({}, m_contextError);
    }
    redraw();
}

// ---- the main window's entry ----

namespace
{
const char *const kWindowName = "FormCurves";

void FollowMain(TFormStormCalc *main, CurvesWindow *w)
{
    const CatalogueSelection &selected = main->TopGroup()->selection();
    w->follow(&main->Engine(), selected.province, selected.city, selected.formulaIndex);
}
} // namespace

// Searches direct children only, which matches the parent given when SetupCurvesWindow() creates
// the window.
CurvesWindow *CurvesWindowOf(TFormStormCalc *main)
{
    return main->findChild<CurvesWindow *>(QLatin1String(kWindowName), Qt::FindDirectChildrenOnly);
}

void SetupCurvesWindow(TFormStormCalc *main)
{
    main->menu_Curves->setEnabled(true);
    // The window follows each completed change of the main window's choice.
    QObject::connect(main->TopGroup(), &CataloguePanel::selectionChanged, main, [main] {
        // A hidden window is left alone, which saves computing for nobody; the menu handler below
        // calls FollowMain() on every opening to make up for it.
        CurvesWindow *w = CurvesWindowOf(main);
        if (w && w->isVisible())
            FollowMain(main, w);
    });
    QObject::connect(main->menu_Curves, &QAction::triggered, main, [main] {
        CurvesWindow *w = CurvesWindowOf(main);
        // Created on first use. The main window is its parent and so deletes it, while the
        // Qt::Window flag still makes it a separate window.
        if (!w)
            w = new CurvesWindow(main);
        w->show();
        w->raise();
        w->activateWindow();
        FollowMain(main, w);
    });
}
