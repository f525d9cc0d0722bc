#pragma once
// The window "暴雨强度曲线": the intensity–duration curves of the main window's province, city
// and formula for the ticked return periods, and beside them the table of the same numbers.
// It computes with an engine of its own on the main window's catalogue, so drawing a curve never
// touches the main window's calculation or report. Every point is the calculation's own value
// (IntensityTable / StormCalcEngine::IntensityAt); a point where no formula applies breaks the curve.
// Its code by concern: CurvesWindow.cpp (the window and what it follows), CurvesChart.cpp (the
// plot), CurvesTable.cpp (the periods, the durations and the table), CurvesExport.cpp (exports).
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class FormulaCatalogue;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QGraphicsEllipseItem;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class StormCalcEngine;
class TFormStormCalc;
struct IntensityTable;
struct IntensityPoint;
enum class IntensityUnit;

class CurvesWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit CurvesWindow(QWidget *parent = nullptr);
    ~CurvesWindow() override;

    // What the curves are drawn for, by the engine given (the main window's, alive while this
    // window is; its intensities leave its calculations as they were). Recomputes only what
    // changed: the engine's catalogue, its user formula lines, the city or the formula.
    void follow(StormCalcEngine *engine, const QString &province, const QString &city, int formulaIndex);

    // Puts a panel (the solving panel) under the table.
    void addPanel(QWidget *panel);

    // ---- state, for the window's own commands and for tests ----
    IntensityUnit unit() const;
    void setUnit(IntensityUnit unit);
    QList<double> tickedPeriods() const;
    // Ticks (adds when not offered yet) or unticks a return period; false with *error for a
    // value outside 0.25–1000 years.
    bool setPeriodTicked(double P, bool ticked, QString *error = nullptr);
    // The table's durations from a list as typed; false with *error (shown too) when refused.
    bool setDurationsText(const QString &text, QString *error = nullptr);
    const IntensityTable &table() const;
    QChart *chart() const { return m_chart; }
    QChartView *chartView() const { return m_view; }
    QString notesText() const;
    QString pointText() const; // the text of the point under the mouse, empty when none

    // Exports; each throws RlError with the message the window shows.
    void exportPlot(const QString &path); // PNG, or SVG for a name ending in .svg
    void exportTableCsv(const QString &path);
    void exportTableXlsx(const QString &path);
    void copyTable(); // the table, tab-separated with headers, to the clipboard

    // The save dialog; tests put their own chooser here. Returns the name, empty for cancel.
    std::function<QString(const QString &caption, const QString &proposed, const QString &filters)>
        fileChooser;

  private:
    struct Curve;
    void buildWidgets();
    QWidget *buildChartSide(QWidget *splitter); // CurvesChart.cpp
    QWidget *buildTableSide(QWidget *splitter); // CurvesTable.cpp
    void addPeriodBox(double P, bool ticked);
    void addOwnPeriod();
    void recomputeAll();
    void refreshTable();
    void redraw();
    void fitTimeAxis(); // the time axis to the durations and to the room its labels have
    const Curve &curveOf(double P);
    void pointUnderMouse(const QPointF &value, const QPoint &viewPos);
    void chooseAndExport(int kind);
    QString proposedName(const QString &what, const QString &suffix) const;

    StormCalcEngine *m_engine = nullptr; // not owned
    std::unique_ptr<IntensityTable> m_table;
    FormulaCatalogue *m_db = nullptr;
    QStringList m_userLines;
    QString m_province, m_city;
    int m_formulaIndex = -1;
    bool m_isAuto = false;
    QString m_contextError; // why nothing can be drawn (no catalogue, no city)
    QList<double> m_durations;
    std::map<double, std::unique_ptr<Curve>> m_curves; // by P, for the current context
    std::map<double, QCheckBox *> m_periodBoxes;

    QLabel *m_contextLabel = nullptr;
    QComboBox *m_unitBox = nullptr;
    QChart *m_chart = nullptr;
    QChartView *m_view = nullptr;
    QGraphicsEllipseItem *m_marker = nullptr;
    QLabel *m_pointLabel = nullptr;
    QLabel *m_notesLabel = nullptr;
    QGridLayout *m_periodGrid = nullptr;
    QLineEdit *m_ownPeriodEdit = nullptr;
    QLineEdit *m_durationsEdit = nullptr;
    QTableWidget *m_grid = nullptr;
    QVBoxLayout *m_panelArea = nullptr;
    class IntensitySolvePanel *m_solvePanel = nullptr;
    QString m_pointText;
};

// Enables the main window's "暴雨强度曲线…" entry: it opens (or raises) the curves window, which
// follows the main window's province, city and formula while it is open.
void SetupCurvesWindow(TFormStormCalc *main);
// The main window's curves window, nullptr before it was first opened.
CurvesWindow *CurvesWindowOf(TFormStormCalc *main);
