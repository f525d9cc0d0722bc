#include "app/tools/CurvesWindow.h"

#include "app/tools/IntensitySolvePanel.h"
#include "app/window/CataloguePanel.h"
#include "app/window/UiFonts.h"
#include "app/window/UnitStormCalc.h"
#include "calc/IntensitySolve.h"
#include "calc/IntensityTable.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "output/IntensityTableXlsx.h"

#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsEllipseItem>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

struct CurvesWindow::Curve {
    std::vector<double> t;
    std::vector<IntensityPoint> points;
};

namespace
{

// The durations a curve is computed at: every minute where the curve bends most, coarser where
// it flattens; 62 points from 5 to 180 minutes.
const std::vector<double> &CurveDurations()
{
    static const std::vector<double> ts = [] {
        std::vector<double> v;
        for (double t = 5; t <= 30; t += 1)
            v.push_back(t);
        for (double t = 32.5; t <= 60; t += 2.5)
            v.push_back(t);
        for (double t = 65; t <= 180; t += 5)
            v.push_back(t);
        return v;
    }();
    return ts;
}

// Colours told apart on screen and in print, in the order of the return periods.
QColor CurveColour(int i)
{
    static const QColor colours[] = {
        QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
        QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
        QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
        QColor(0x17, 0xbe, 0xcf), QColor(0x00, 0x33, 0x66), QColor(0x99, 0x33, 0x00),
    };
    return colours[i % int(std::size(colours))];
}

// The chart view reports the value under the mouse.
class CurvesChartView : public QChartView
{
  public:
    CurvesChartView(QChart *chart, QWidget *parent, std::function<void(QPointF, QPoint)> onMove)
        : QChartView(chart, parent), m_onMove(std::move(onMove))
    {
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
    }

  protected:
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const QPointF inChart = chart()->mapFromScene(mapToScene(e->position().toPoint()));
        if (chart()->plotArea().contains(inChart))
            m_onMove(chart()->mapToValue(inChart), e->position().toPoint());
        else
            m_onMove(QPointF(qQNaN(), qQNaN()), e->position().toPoint());
        QChartView::mouseMoveEvent(e);
    }
    void leaveEvent(QEvent *e) override
    {
        m_onMove(QPointF(qQNaN(), qQNaN()), QPoint());
        QChartView::leaveEvent(e);
    }

  private:
    std::function<void(QPointF, QPoint)> m_onMove;
};

// A y-axis maximum that ends on a round tick: 1, 2, 2.5 or 5 times a power of ten, times the
// tick count.
double RoundAxisMax(double top, int ticks)
{
    if (!(top > 0))
        return 1;
    const double step = top / ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * magnitude >= step)
            return m * magnitude * ticks;
    return 10 * magnitude * ticks;
}

} // namespace

CurvesWindow::CurvesWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_engine(std::make_unique<StormCalcEngine>()),
      m_table(std::make_unique<IntensityTable>()), m_durations(DefaultTableDurations())
{
    setObjectName(QStringLiteral("FormCurves"));
    setWindowTitle(QStringLiteral("暴雨强度曲线"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildWidgets();
    resize(1240, 720);
}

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
    for (IntensityUnit u : {IntensityUnit::LsHa, IntensityUnit::MmMin, IntensityUnit::MmH})
        m_unitBox->addItem(IntensityUnitCaption(u), int(u));
    unitCaption->setBuddy(m_unitBox);
    top->addWidget(m_unitBox);
    root->addLayout(top);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    root->addWidget(splitter, 1);

    // Left: the plot, the point under the mouse and the notes.
    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_chart = new QChart;
    m_chart->setObjectName(QStringLiteral("ChartCurves"));
    m_chart->legend()->setAlignment(Qt::AlignRight);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    auto *axisX = new QValueAxis(m_chart);
    axisX->setObjectName(QStringLiteral("AxisT"));
    axisX->setTitleText(QStringLiteral("降雨历时 t (min)"));
    axisX->setRange(0, 180);
    axisX->setTickCount(13);
    axisX->setMinorTickCount(2);
    axisX->setLabelFormat(QStringLiteral("%.0f"));
    auto *axisY = new QValueAxis(m_chart);
    axisY->setObjectName(QStringLiteral("AxisIntensity"));
    axisY->setTickCount(11);
    m_chart->addAxis(axisX, Qt::AlignBottom);
    m_chart->addAxis(axisY, Qt::AlignLeft);
    m_view = new CurvesChartView(m_chart, left,
                                 [this](QPointF value, QPoint pos) { pointUnderMouse(value, pos); });
    m_view->setObjectName(QStringLiteral("ChartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(480, 360);
    m_marker = new QGraphicsEllipseItem(-4, -4, 8, 8);
    m_marker->setZValue(20);
    m_marker->setVisible(false);
    m_chart->scene()->addItem(m_marker);
    leftLayout->addWidget(m_view, 1);
    m_pointLabel = new QLabel(QStringLiteral(" "), left);
    m_pointLabel->setObjectName(QStringLiteral("LabelPoint"));
    leftLayout->addWidget(m_pointLabel);
    m_notesLabel = new QLabel(left);
    m_notesLabel->setObjectName(QStringLiteral("LabelNotes"));
    m_notesLabel->setWordWrap(true);
    m_notesLabel->setStyleSheet(QStringLiteral("color: #a03000;"));
    m_notesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    leftLayout->addWidget(m_notesLabel);

    // Right: the return periods, the table and its durations, the panels.
    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *periods = new QGroupBox(QStringLiteral("重现期P(年)"), right);
    periods->setObjectName(QStringLiteral("GroupPeriods"));
    auto *periodsLayout = new QVBoxLayout(periods);
    m_periodGrid = new QGridLayout;
    m_periodGrid->setHorizontalSpacing(12);
    periodsLayout->addLayout(m_periodGrid);
    auto *own = new QHBoxLayout;
    m_ownPeriodEdit = new QLineEdit(periods);
    m_ownPeriodEdit->setObjectName(QStringLiteral("EditOwnPeriod"));
    m_ownPeriodEdit->setAccessibleName(QStringLiteral("添加重现期"));
    m_ownPeriodEdit->setPlaceholderText(QStringLiteral("其他重现期，如 4"));
    auto *addButton = new QPushButton(QStringLiteral("添加"), periods);
    addButton->setObjectName(QStringLiteral("btn_AddPeriod"));
    addButton->setAccessibleName(QStringLiteral("添加重现期"));
    own->addWidget(m_ownPeriodEdit, 1);
    own->addWidget(addButton);
    periodsLayout->addLayout(own);
    rightLayout->addWidget(periods);
    for (double P : DefaultTablePeriods())
        addPeriodBox(P, true);

    auto *durations = new QHBoxLayout;
    auto *durationsCaption = new QLabel(QStringLiteral("历时t(min)："), right);
    m_durationsEdit = new QLineEdit(TableValuesText(m_durations), right);
    m_durationsEdit->setObjectName(QStringLiteral("EditDurations"));
    m_durationsEdit->setAccessibleName(QStringLiteral("历时t(min)"));
    m_durationsEdit->setToolTip(QStringLiteral("表格的降雨历时，以逗号或空格分隔，按回车生效"));
    durationsCaption->setBuddy(m_durationsEdit);
    durations->addWidget(durationsCaption);
    durations->addWidget(m_durationsEdit, 1);
    rightLayout->addLayout(durations);

    m_grid = new QTableWidget(right);
    m_grid->setObjectName(QStringLiteral("GridIntensity"));
    m_grid->setAccessibleName(QStringLiteral("暴雨强度表"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copyAction = new QAction(QStringLiteral("复制表格"), m_grid);
    copyAction->setObjectName(QStringLiteral("mni_CopyTable"));
    connect(copyAction, &QAction::triggered, this, [this] { copyTable(); });
    m_grid->addAction(copyAction);
    rightLayout->addWidget(m_grid, 1);
    m_panelArea = new QVBoxLayout;
    m_panelArea->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(m_panelArea);
    // Solving for P or t, on the same formula as the curves.
    m_solvePanel = new IntensitySolvePanel(right);
    addPanel(m_solvePanel);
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
    // Ctrl+C anywhere in the window copies the whole table (the table view alone would copy one
    // cell); a text field with the focus keeps its own copy.
    auto *copyShortcut = new QAction(this);
    copyShortcut->setObjectName(QStringLiteral("act_CopyTable"));
    copyShortcut->setShortcut(QKeySequence::Copy);
    copyShortcut->setShortcutContext(Qt::WindowShortcut);
    connect(copyShortcut, &QAction::triggered, this, [this] { copyTable(); });
    addAction(copyShortcut);
    auto *closeShortcut = new QAction(this);
    closeShortcut->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(closeShortcut, &QAction::triggered, this, [this] { close(); });
    addAction(closeShortcut);
    button("btn_ExportPlot", QStringLiteral("导出曲线图…"), [this] { chooseAndExport(0); });
    button("btn_ExportCsv", QStringLiteral("导出CSV…"), [this] { chooseAndExport(1); });
    button("btn_ExportXlsx", QStringLiteral("导出xlsx…"), [this] { chooseAndExport(2); });
    buttons->addStretch(1);
    button("btn_Close", QStringLiteral("关闭"), [this] { close(); });
    root->addLayout(buttons);

    connect(m_unitBox, &QComboBox::currentIndexChanged, this, [this] {
        refreshTable();
        redraw();
    });
    connect(addButton, &QPushButton::clicked, this, [this] { addOwnPeriod(); });
    connect(m_ownPeriodEdit, &QLineEdit::returnPressed, this, [this] { addOwnPeriod(); });
    connect(m_durationsEdit, &QLineEdit::editingFinished, this, [this] {
        if (m_durationsEdit->text() != TableValuesText(m_durations))
            setDurationsText(m_durationsEdit->text());
    });
}

void CurvesWindow::addPeriodBox(double P, bool ticked)
{
    auto *box = new QCheckBox(IntensityTable::periodHeader(P), m_periodGrid->parentWidget());
    box->setObjectName(QStringLiteral("chk_P%1").arg(FormatGeneral(P)));
    box->setChecked(ticked);
    m_periodBoxes[P] = box;
    // Boxes in order of P, five a row.
    while (QLayoutItem *item = m_periodGrid->takeAt(0))
        delete item;
    int i = 0;
    for (const auto &[period, b] : m_periodBoxes) {
        m_periodGrid->addWidget(b, i / 5, i % 5);
        ++i;
    }
    connect(box, &QCheckBox::toggled, this, [this] {
        refreshTable();
        redraw();
    });
}

void CurvesWindow::addOwnPeriod()
{
    QString error;
    double P = 0;
    if (!ParseNumber(m_ownPeriodEdit->text(), &P)) {
        QMessageBox::warning(this, QStringLiteral("提示"), QStringLiteral("请输入重现期P（年），如 4"));
        return;
    }
    if (!setPeriodTicked(P, true, &error)) {
        QMessageBox::warning(this, QStringLiteral("提示"), error);
        return;
    }
    m_ownPeriodEdit->clear();
}

bool CurvesWindow::setPeriodTicked(double P, bool ticked, QString *error)
{
    if (!(P >= MinTablePeriod && P <= MaxTablePeriod)) {
        if (error)
            *error = QStringLiteral("重现期P应在%1～%2年之间")
                         .arg(FormatGeneral(MinTablePeriod), FormatGeneral(MaxTablePeriod));
        return false;
    }
    auto it = m_periodBoxes.find(P);
    if (it == m_periodBoxes.end()) {
        if (!ticked)
            return true;
        addPeriodBox(P, false);
        it = m_periodBoxes.find(P);
    }
    it->second->setChecked(ticked);
    return true;
}

QList<double> CurvesWindow::tickedPeriods() const
{
    QList<double> periods;
    for (const auto &[P, box] : m_periodBoxes)
        if (box->isChecked())
            periods << P;
    return periods;
}

bool CurvesWindow::setDurationsText(const QString &text, QString *error)
{
    try {
        m_durations = ParseTableValues(text, MinTableDuration, MaxTableDuration, QStringLiteral("降雨历时t"));
    } catch (const RlError &e) {
        if (error)
            *error = e.message();
        else
            QMessageBox::warning(this, QStringLiteral("提示"), e.message());
        m_durationsEdit->setText(TableValuesText(m_durations));
        return false;
    }
    m_durationsEdit->setText(TableValuesText(m_durations));
    refreshTable();
    return true;
}

IntensityUnit CurvesWindow::unit() const
{
    return IntensityUnit(m_unitBox->currentData().toInt());
}

void CurvesWindow::setUnit(IntensityUnit unit)
{
    m_unitBox->setCurrentIndex(m_unitBox->findData(int(unit)));
}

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

void CurvesWindow::follow(FormulaCatalogue *db, const QStringList &userLines, const QString &province,
                          const QString &city, int formulaIndex)
{
    const bool sameCity = db == m_db && userLines == m_userLines && province == m_province && city == m_city;
    // An automatic city chooses its own formula: the selector's entry changes nothing.
    if (sameCity && (m_isAuto || formulaIndex == m_formulaIndex) && m_contextError.isEmpty())
        return;
    if (db != m_db)
        m_engine->AttachCatalogue(db);
    m_db = db;
    m_userLines = userLines;
    m_engine->UserFile().SetLines(userLines);
    m_province = province;
    m_city = city;
    m_formulaIndex = formulaIndex;
    m_contextError.clear();
    m_isAuto = false;
    if (!m_db || !m_engine->IsCatalogueOpen()) {
        m_contextError = QStringLiteral("公式数据库没有打开");
    } else if (city.isEmpty()) {
        m_contextError = QStringLiteral("没有选中城市");
    } else {
        try {
            m_isAuto = m_engine->SelectCity(province, city).isAuto;
        } catch (const RlError &e) {
            m_contextError = e.message();
        }
    }
    recomputeAll();
}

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
        m_solvePanel->setIntensityFunction({}, m_contextError);
    }
    redraw();
}

const CurvesWindow::Curve &CurvesWindow::curveOf(double P)
{
    auto it = m_curves.find(P);
    if (it != m_curves.end())
        return *it->second;
    auto curve = std::make_unique<Curve>();
    CalcRequest request;
    request.province = m_province;
    request.city = m_city;
    request.formulaIndex = m_formulaIndex;
    for (double t : CurveDurations()) {
        curve->t.push_back(t);
        curve->points.push_back(StormIntensityAt(*m_engine, request, P, t));
    }
    return *m_curves.emplace(P, std::move(curve)).first->second;
}

void CurvesWindow::refreshTable()
{
    *m_table = IntensityTable{};
    const QList<double> periods = tickedPeriods();
    if (m_contextError.isEmpty()) {
        CalcRequest request;
        request.province = m_province;
        request.city = m_city;
        request.formulaIndex = m_formulaIndex;
        *m_table = BuildIntensityTable(*m_engine, request, periods, m_durations);
    } else {
        m_table->province = m_province;
        m_table->city = m_city;
    }
    const IntensityUnit u = unit();
    const IntensityTable &t = *m_table;
    m_grid->clear();
    m_grid->setRowCount(int(t.durations.size()));
    m_grid->setColumnCount(int(t.periods.size()));
    QStringList columns, rows;
    for (double P : t.periods)
        columns << IntensityTable::periodHeader(P);
    for (double d : t.durations)
        rows << IntensityTable::durationHeader(d);
    m_grid->setHorizontalHeaderLabels(columns);
    m_grid->setVerticalHeaderLabels(rows);
    m_grid->setCornerButtonEnabled(false);
    m_grid->setToolTip(t.caption(u) + QStringLiteral("；行：降雨历时t(min)，列：重现期P"));
    for (int r = 0; r < t.durations.size(); ++r) {
        for (int c = 0; c < t.periods.size(); ++c) {
            const QString text = t.cellText(r, c, u);
            auto *item = new QTableWidgetItem(text.isEmpty() ? QStringLiteral("—") : text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (text.isEmpty())
                item->setToolTip(t.at(r, c).message);
            m_grid->setItem(r, c, item);
        }
    }
}

void CurvesWindow::redraw()
{
    const IntensityUnit u = unit();
    m_chart->removeAllSeries();
    m_marker->setVisible(false);
    m_pointText.clear();
    m_pointLabel->setText(QStringLiteral(" "));
    auto *axisX = qobject_cast<QValueAxis *>(m_chart->axes(Qt::Horizontal).value(0));
    auto *axisY = qobject_cast<QValueAxis *>(m_chart->axes(Qt::Vertical).value(0));
    axisY->setTitleText(QStringLiteral("暴雨强度 %1 (%2)").arg(IntensityUnitSymbol(u), IntensityUnitText(u)));
    axisY->setLabelFormat(u == IntensityUnit::MmMin ? QStringLiteral("%.2f") : QStringLiteral("%.0f"));
    m_chart->setTitle(m_contextError.isEmpty() ? QStringLiteral("%1-%2 暴雨强度曲线").arg(m_province, m_city)
                                               : QString());

    QStringList notes;
    if (!m_contextError.isEmpty())
        notes << m_contextError;
    double top = 0;
    int colour = 0;
    for (const auto &[P, box] : m_periodBoxes) {
        const QColor c = CurveColour(colour++);
        if (!box->isChecked() || !m_contextError.isEmpty())
            continue;
        const Curve &curve = curveOf(P);
        // One series per unbroken run of values; the first carries the legend entry.
        QList<QList<QPointF>> runs;
        QStringList gaps; // runs of durations without a value: "5～20"
        QStringList failures;
        bool inRun = false;
        size_t gapStart = 0;
        for (size_t i = 0; i < curve.points.size(); ++i) {
            const IntensityPoint &p = curve.points[i];
            if (!p.ok()) {
                if (i == 0 || curve.points[i - 1].ok())
                    gapStart = i;
                if (i + 1 == curve.points.size() || curve.points[i + 1].ok())
                    gaps << (gapStart == i ? FormatGeneral(curve.t[i])
                                           : QStringLiteral("%1～%2").arg(FormatGeneral(curve.t[gapStart]),
                                                                          FormatGeneral(curve.t[i])));
                inRun = false;
                if (p.status == IntensityPoint::Status::Error && !failures.contains(p.message))
                    failures << p.message;
                continue;
            }
            if (!inRun)
                runs.append(QList<QPointF>{});
            inRun = true;
            const double v = IntensityIn(p, u);
            runs.last().append(QPointF(curve.t[i], v));
            top = std::max(top, v);
        }
        // No value at all: the legend still lists the period, the note says why.
        const bool none = runs.isEmpty();
        if (none)
            runs.append(QList<QPointF>{});
        for (qsizetype r = 0; r < runs.size(); ++r) {
            // Points go in before the series joins the chart: one update instead of one a point.
            auto *series = new QLineSeries;
            series->setPen(QPen(c, 2));
            series->setProperty("period", P);
            series->append(runs.at(r));
            if (r == 0)
                series->setName(IntensityTable::periodHeader(P) +
                                (none ? QStringLiteral("（无）") : QString()));
            m_chart->addSeries(series);
            series->attachAxis(axisX);
            series->attachAxis(axisY);
            if (r > 0)
                for (QLegendMarker *m : m_chart->legend()->markers(series))
                    m->setVisible(false);
        }
        if (!gaps.isEmpty())
            notes << QStringLiteral("%1：t=%2min 没有数值，%3")
                         .arg(IntensityTable::periodHeader(P), gaps.join(QStringLiteral("、")),
                              none ? QStringLiteral("不画曲线") : QStringLiteral("曲线在此断开"));
        for (const QString &f : failures)
            notes << QStringLiteral("%1：%2").arg(IntensityTable::periodHeader(P), f);
    }
    for (const QString &n : m_table->notes())
        if (!n.isEmpty())
            notes << QStringLiteral("表：") + n;
    notes.removeDuplicates();
    m_notesLabel->setText(notes.join(QLatin1Char('\n')));
    m_notesLabel->setVisible(!notes.isEmpty());
    axisY->setRange(0, RoundAxisMax(top * 1.05, 10));
    axisX->setRange(0, 180);
}

void CurvesWindow::pointUnderMouse(const QPointF &value, const QPoint &viewPos)
{
    m_pointText.clear();
    m_marker->setVisible(false);
    if (std::isnan(value.x()) || !m_contextError.isEmpty()) {
        m_pointLabel->setText(QStringLiteral(" "));
        return;
    }
    const double t = std::round(value.x());
    if (t < 5 || t > 180) {
        m_pointLabel->setText(QStringLiteral(" "));
        return;
    }
    // The nearest ticked curve at this whole minute, computed there exactly.
    const IntensityUnit u = unit();
    CalcRequest request;
    request.province = m_province;
    request.city = m_city;
    request.formulaIndex = m_formulaIndex;
    double bestDistance = 24; // pixels
    double bestP = 0, bestV = 0;
    QPointF bestScene;
    for (double P : tickedPeriods()) {
        const IntensityPoint p = StormIntensityAt(*m_engine, request, P, t);
        if (!p.ok())
            continue;
        const double v = IntensityIn(p, u);
        const QPointF inChart = m_chart->mapToPosition(QPointF(t, v));
        const QPointF inView = m_view->mapFromScene(m_chart->mapToScene(inChart));
        const double distance = std::abs(inView.y() - viewPos.y());
        if (distance < bestDistance) {
            bestDistance = distance;
            bestP = P;
            bestV = v;
            bestScene = m_chart->mapToScene(inChart);
        }
    }
    if (bestP <= 0) {
        m_pointLabel->setText(QStringLiteral(" "));
        return;
    }
    m_pointText = QStringLiteral("P=%1年 t=%2min %3=%4 %5")
                      .arg(FormatGeneral(bestP), FormatGeneral(t), IntensityUnitSymbol(u),
                           FloatToFixedStr(2, bestV), IntensityUnitText(u));
    m_pointLabel->setText(m_pointText);
    m_marker->setPos(bestScene);
    m_marker->setVisible(true);
}

void CurvesWindow::copyTable()
{
    QApplication::clipboard()->setText(m_table->tabText(unit()));
}

void CurvesWindow::exportPlot(const QString &path)
{
    const bool svg = path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
    m_marker->setVisible(false);
    const QSize size = m_view->size();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (svg) {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(m_chart->title());
        QPainter painter(&generator);
        m_view->render(&painter);
    } else {
        // Twice the screen's pixels, so the picture stays sharp in a report.
        QImage image(size * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            m_view->render(&painter);
        }
        if (!image.save(&buffer, "PNG"))
            throw RlError(QStringLiteral("无法生成PNG图片"));
    }
    buffer.close();
    WriteExportFile(path, bytes);
}

void CurvesWindow::exportTableCsv(const QString &path)
{
    WriteExportFile(path, m_table->csvBytes(unit()));
}

void CurvesWindow::exportTableXlsx(const QString &path)
{
    ExportIntensityTableXlsx(*m_table, unit(), path);
}

QString CurvesWindow::proposedName(const QString &what, const QString &suffix) const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // Names from the catalogue may hold characters a file name cannot.
    QString name = QStringLiteral("%1-%2 %3").arg(m_province, m_city, what);
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    return QDir(folder).filePath(name + suffix);
}

void CurvesWindow::chooseAndExport(int kind)
{
    static const char *const captions[] = {"导出曲线图", "导出CSV", "导出xlsx"};
    static const char *const filters[] = {"PNG图片 (*.png);;SVG矢量图 (*.svg)", "CSV文件 (*.csv)",
                                          "Excel工作簿 (*.xlsx)"};
    static const char *const suffixes[] = {".png", ".csv", ".xlsx"};
    if (kind > 0 && m_table->points.empty()) {
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("表格是空的：请勾选重现期"));
        return;
    }
    const QString caption = QString::fromUtf8(captions[kind]);
    const QString proposed =
        proposedName(kind == 0 ? QStringLiteral("暴雨强度曲线") : QStringLiteral("暴雨强度表"),
                     QString::fromLatin1(suffixes[kind]));
    QString path;
    if (fileChooser) {
        path = fileChooser(caption, proposed, QString::fromUtf8(filters[kind]));
    } else {
        QString selected;
        path = QFileDialog::getSaveFileName(this, caption, proposed, QString::fromUtf8(filters[kind]),
                                            &selected);
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += selected.contains(QStringLiteral("*.svg")) ? QStringLiteral(".svg")
                                                               : QString::fromLatin1(suffixes[kind]);
    }
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (kind == 0 ? suffix != QLatin1String("png") && suffix != QLatin1String("svg") : suffix.isEmpty())
        path += QString::fromLatin1(suffixes[kind]);
    try {
        if (kind == 0)
            exportPlot(path);
        else if (kind == 1)
            exportTableCsv(path);
        else
            exportTableXlsx(path);
    } catch (const RlError &e) {
        QMessageBox::critical(this, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    }
}

// ---- the main window's entry ----

namespace
{
const char *const kWindowName = "FormCurves";

void FollowMain(TFormStormCalc *main, CurvesWindow *w)
{
    const CatalogueSelection &selected = main->TopGroup()->selection();
    StormCalcEngine &engine = main->Engine();
    w->follow(engine.IsCatalogueOpen() ? engine.Catalogue() : nullptr, engine.UserFormulaLines(),
              selected.province, selected.city, selected.formulaIndex);
}
} // namespace

CurvesWindow *CurvesWindowOf(TFormStormCalc *main)
{
    return main->findChild<CurvesWindow *>(QLatin1String(kWindowName), Qt::FindDirectChildrenOnly);
}

void SetupCurvesWindow(TFormStormCalc *main)
{
    main->menu_Curves->setEnabled(true);
    // The window follows each completed change of the main window's choice.
    QObject::connect(main->TopGroup(), &CataloguePanel::selectionChanged, main, [main] {
        CurvesWindow *w = CurvesWindowOf(main);
        if (w && w->isVisible())
            FollowMain(main, w);
    });
    QObject::connect(main->menu_Curves, &QAction::triggered, main, [main] {
        CurvesWindow *w = CurvesWindowOf(main);
        if (!w)
            w = new CurvesWindow(main);
        w->show();
        w->raise();
        w->activateWindow();
        FollowMain(main, w);
    });
}
