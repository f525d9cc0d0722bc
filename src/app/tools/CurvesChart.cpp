// The chart side of the curves window: the plot of the ticked return periods, the point under
// the mouse and the notes on what could not be drawn.
#include "app/tools/CurvesChart.h"

#include "calc/IntensityTable.h"
#include "common/NumberText.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGraphicsEllipseItem>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

namespace
{

// The durations a curve is computed at, from the shortest to the longest duration of the table:
// every minute where the curve bends most, coarser where it flattens (from 5 to 180 minutes, the
// table's default, 62 points).
std::vector<double> CurveDurations(double from, double to)
{
    // Starting with the first duration keeps v.back() valid and lets the runs skip everything up
    // to it. From 5 to 180, the first run therefore adds 6 to 30.
    std::vector<double> v{from};
    auto run = [&](double first, double last, double step) {
        // The steps used below are exact in binary, so repeated adding gathers no rounding error
        // and each run reaches its last value.
        for (double t = first; t <= last; t += step)
            if (t > v.back() && t < to)
                v.push_back(t);
    };
    // Each run begins one of its own steps after the previous run ends, as in 30 then 32.5 or 60
    // then 65, so no duration is repeated. Past 1440 minutes only the end point is added.
    run(1, 30, 1);
    run(32.5, 60, 2.5);
    run(65, 180, 5);
    run(190, 360, 10);
    run(390, 1440, 30);
    // The end is left out of the runs and added here, so the curve reaches it even when it lies
    // between two steps. When both ends are equal, the single point is not doubled.
    if (to > from)
        v.push_back(to);
    return v;
}

// The time axis runs from 0 to a round step past the longest duration, with at most 12 steps and
// no more than its labels have room for (a label Qt Charts cannot fit is cut short).
struct TimeAxis {
    // Axis maximum in minutes.
    double top;
    // Intervals between labelled ticks; the axis needs one tick more than this.
    int steps;
    // Unlabelled ticks inside each interval.
    int minorTicks;
};
// Takes the smallest step that passes both tests. For 180 minutes, a step of 10 needs 18 intervals
// and fails, while 15 needs 12 and gives a top of 180 if the labels fit. On a narrower plot 20
// follows, with 9 intervals.
TimeAxis TimeAxisFor(double longest, double plotWidth, const QFontMetrics &fm)
{
    static const int kSteps[] = {1, 2, 5, 10, 15, 20, 30, 60, 120, 180, 240, 360, 720, 1440};
    for (int s : kSteps) {
        // The small subtraction keeps rounding noise in the division from adding an empty interval
        // at the end.
        const int n = int(std::ceil(longest / s - 1e-9));
        // The last label is the widest, so it is measured for all of them, with 12 pixels added as
        // a gap.
        const int label = fm.horizontalAdvance(QString::number(n * s)) + 12;
        // Minor ticks divide a step evenly: 15 gets two, at every 5 minutes, 20 gets one, at 10,
        // and 5 gets none.
        if (n <= 12 && n * label <= plotWidth)
            return {double(n * s), n, s % 3 == 0 ? 2 : (s % 2 == 0 ? 1 : 0)};
    }
    // Reached when no step passes, for example while the plot has hardly any width or when the
    // longest duration exceeds 12 × 1440 minutes.
    return {longest, 1, 0};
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
    // There are twelve colours, so index 12 starts again with the first. The index must not be
    // negative.
    return colours[i % int(std::size(colours))];
}

// The chart view reports the value under the mouse.
class CurvesChartView : public QChartView
{
  public:
    // onMove is called without a test for emptiness, so it must hold a callable.
    CurvesChartView(QChart *chart, QWidget *parent, std::function<void(QPointF, QPoint)> onMove)
        : QChartView(chart, parent), m_onMove(std::move(onMove))
    {
        // Without tracking, move events arrive only while a button is held down. The viewport is
        // the widget that receives them in a scroll area, so it needs the setting as well.
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
    }

  protected:
    // The position goes from view to scene to chart coordinates before it is compared with the
    // plot area. Outside that area the value is NaN, which pointUnderMouse() takes as the sign to
    // clear the display.
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const QPointF inChart = chart()->mapFromScene(mapToScene(e->position().toPoint()));
        if (chart()->plotArea().contains(inChart))
            m_onMove(chart()->mapToValue(inChart), e->position().toPoint());
        else
            m_onMove(QPointF(qQNaN(), qQNaN()), e->position().toPoint());
        QChartView::mouseMoveEvent(e);
    }
    // No move event follows once the mouse has left, so the marker and its text would otherwise
    // stay behind.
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
    // Written as a negation so that NaN is caught along with zero. With nothing drawn the axis
    // then runs from 0 to 1 instead of being empty.
    if (!(top > 0))
        return 1;
    // For a top of 2.1 and 10 intervals the step is 0.21 and the magnitude 0.1. Of the candidates
    // 0.1, 0.2 and 0.25 the last is the first to reach the step, so the maximum is 2.5.
    const double step = top / ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * magnitude >= step)
            return m * magnitude * ticks;
    // The factor 10 normally covers every step; this is left for rounding in the logarithm.
    return 10 * magnitude * ticks;
}

} // namespace

// The axes added here stay for the life of the chart: redraw() and fitTimeAxis() fetch them as the
// first horizontal and the first vertical axis.
QWidget *CurvesWindow::buildChartSide(QWidget *splitter)
{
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
    // Eleven ticks make ten intervals, the number redraw() passes to RoundAxisMax(). The two must
    // change together or the labels stop being round.
    axisY->setTickCount(11);
    m_chart->addAxis(axisX, Qt::AlignBottom);
    m_chart->addAxis(axisY, Qt::AlignLeft);
    // The room for labels changes with the window, the legend and the notes, so the time step is
    // chosen again whenever the plot area does.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { fitTimeAxis(); });
    m_view = new CurvesChartView(m_chart, left,
                                 [this](QPointF value, QPoint pos) { pointUnderMouse(value, pos); });
    m_view->setObjectName(QStringLiteral("ChartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(480, 360);
    // The ellipse is centred on its own origin, so setPos() puts its centre on the curve point.
    m_marker = new QGraphicsEllipseItem(-4, -4, 8, 8);
    m_marker->setZValue(20);
    m_marker->setVisible(false);
    // The chart has a scene only once the view has taken it, so this must follow the creation of
    // the view. As an item of the scene and not a series, the marker survives removeAllSeries().
    m_chart->scene()->addItem(m_marker);
    leftLayout->addWidget(m_view, 1);
    // A blank instead of an empty text keeps the line's height, so the plot does not jump when a
    // point appears.
    m_pointLabel = new QLabel(QStringLiteral(" "), left);
    m_pointLabel->setObjectName(QStringLiteral("LabelPoint"));
    leftLayout->addWidget(m_pointLabel);
    m_notesLabel = new QLabel(left);
    m_notesLabel->setObjectName(QStringLiteral("LabelNotes"));
    m_notesLabel->setWordWrap(true);
    m_notesLabel->setStyleSheet(QStringLiteral("color: #a03000;"));
    m_notesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    leftLayout->addWidget(m_notesLabel);
    return left;
}

// Computes a curve once and keeps it by return period. The stored points do not depend on the
// display unit, which redraw() applies later, but they do depend on the place, the formula, the
// durations and the engine. The cache must therefore be emptied when one of these changes.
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
    for (double t : CurveDurations(m_durations.isEmpty() ? 5 : m_durations.front(),
                                   m_durations.isEmpty() ? 180 : m_durations.back())) {
        curve->t.push_back(t);
        // Used when there is no engine: the point then carries the context error as its message.
        IntensityPoint point;
        point.message = m_contextError;
        curve->points.push_back(m_engine ? m_engine->IntensityAt(request, P, t) : point);
    }
    // The curve lives behind a pointer, so the returned reference stays valid while other curves
    // are added, until this entry is removed.
    return *m_curves.emplace(P, std::move(curve)).first->second;
}

// Rebuilds the plot from the ticked periods: it splits each curve into unbroken runs, gathers the
// notes, and fits the axes last, when the highest drawn value is known.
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
        // The colour advances before the test for a tick, so a period keeps its colour when others
        // are switched on or off.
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
                // A gap opens at the first missing value and is written out at the last. If 5, 6
                // and 7 have no value and 8 has one, the note gets "5～7"; a lone missing 5 gives
                // "5".
                if (i == 0 || curve.points[i - 1].ok())
                    gapStart = i;
                if (i + 1 == curve.points.size() || curve.points[i + 1].ok())
                    gaps << (gapStart == i ? FormatGeneral(curve.t[i])
                                           : QStringLiteral("%1～%2").arg(FormatGeneral(curve.t[gapStart]),
                                                                          FormatGeneral(curve.t[i])));
                inRun = false;
                // Only errors add their message, and each text once per period; other missing
                // values are reported just as a gap.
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
        // An empty run still makes the loop below create one series, which supplies the legend
        // entry.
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
            // The series must belong to the chart before axes can be attached to it, and its
            // legend marker exists only from here on, so the hiding below has to come later.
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
    // The 5 percent leaves room above the highest point: a top of 2 becomes 2.1 and the axis ends
    // at 2.5.
    axisY->setRange(0, RoundAxisMax(top * 1.05, 10));
    // Called directly because the durations may have changed while the plot area stayed the same.
    fitTimeAxis();
}

void CurvesWindow::fitTimeAxis()
{
    auto *axisX = qobject_cast<QValueAxis *>(m_chart->axes(Qt::Horizontal).value(0));
    const TimeAxis a = TimeAxisFor(m_durations.isEmpty() ? 180 : m_durations.back(),
                                   m_chart->plotArea().width(), QFontMetrics(axisX->labelsFont()));
    // Only a change is set: setting the axis lays the chart out again, which calls this again.
    if (axisX->max() != a.top || axisX->min() != 0)
        axisX->setRange(0, a.top);
    if (axisX->tickCount() != a.steps + 1)
        axisX->setTickCount(a.steps + 1);
    if (axisX->minorTickCount() != a.minorTicks)
        axisX->setMinorTickCount(a.minorTicks);
}

// Works at whole minutes: the time under the mouse is rounded, each ticked curve is evaluated
// there, and the one nearest in height is described and marked.
void CurvesWindow::pointUnderMouse(const QPointF &value, const QPoint &viewPos)
{
    m_pointText.clear();
    m_marker->setVisible(false);
    if (std::isnan(value.x()) || !m_contextError.isEmpty()) {
        m_pointLabel->setText(QStringLiteral(" "));
        return;
    }
    const double t = std::round(value.x());
    // The axis starts at 0 but the curves start at the first duration, so part of the plot has
    // nothing to report. As rounding comes first, 4.6 still counts as 5.
    if (m_durations.isEmpty() || t < m_durations.front() || t > m_durations.back()) {
        m_pointLabel->setText(QStringLiteral(" "));
        return;
    }
    // The nearest ticked curve at this whole minute, computed there exactly.
    const IntensityUnit u = unit();
    CalcRequest request;
    request.province = m_province;
    request.city = m_city;
    request.formulaIndex = m_formulaIndex;
    // The starting value doubles as the limit: a curve 24 pixels away or more is never chosen. At
    // equal distance the earlier period wins.
    double bestDistance = 24; // pixels
    double bestP = 0, bestV = 0;
    QPointF bestScene;
    for (double P : tickedPeriods()) {
        const IntensityPoint p = m_engine ? m_engine->IntensityAt(request, P, t) : IntensityPoint();
        if (!p.ok())
            continue;
        const double v = IntensityIn(p, u);
        const QPointF inChart = m_chart->mapToPosition(QPointF(t, v));
        // Brings the point into the view's pixels, the same space as viewPos. Only heights are
        // compared, since the time is already fixed.
        const QPointF inView = m_view->mapFromScene(m_chart->mapToScene(inChart));
        const double distance = std::abs(inView.y() - viewPos.y());
        if (distance < bestDistance) {
            bestDistance = distance;
            bestP = P;
            bestV = v;
            bestScene = m_chart->mapToScene(inChart);
        }
    }
    // Zero still means that no curve was near enough, which relies on return periods being
    // positive.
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
