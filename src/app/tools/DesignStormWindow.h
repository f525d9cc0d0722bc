#pragma once
// The window "设计暴雨雨型": the Chicago design storm of the main window's province, city and
// formula, as a bar chart of the step intensities with the table of steps beside it and the
// inputs (P, T, Δt, r) above. Like the curves window it computes with an engine of its own on the
// main window's catalogue and follows the main window's selection while open. Its code by
// concern: DesignStormWindow.cpp (inputs, what it follows), DesignStormView.cpp (chart, table,
// exports).
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class FormulaCatalogue;
class StormCalcEngine;
class QBarSeries;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class TFormStormCalc;
struct Hyetograph;

class DesignStormWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit DesignStormWindow(QWidget *parent = nullptr);
    ~DesignStormWindow() override;

    // What the storm is built for, through the caller's engine (its intensities, as a calculation
    // gives them; the engine's selection is left alone). P is the main window's return period
    // text, taken when the field here is still empty.
    void follow(StormCalcEngine *engine, const QString &province, const QString &city, int formulaIndex,
                const QString &P = QString());

    // Reads the inputs and rebuilds the storm; false (the message shown) when it cannot.
    bool recompute();
    bool hasStorm() const;
    const Hyetograph &storm() const; // only with hasStorm()
    QString messageText() const;
    QChart *chart() const { return m_chart; }
    QBarSeries *bars() const { return m_bars; }
    QImage chartImage() const; // the chart drawn for a sheet, twice the screen's pixels

    // Exports; each throws RlError with the message the window shows.
    void copyTable(); // the table, tab-separated with headers, to the clipboard
    void exportCsv(const QString &path);
    void exportXlsx(const QString &path);
    void exportSwmm(const QString &path);
    void exportTwoColumn(const QString &path);

    // The save dialog; tests put their own chooser here. Returns the name, empty for cancel.
    std::function<QString(const QString &caption, const QString &proposed, const QString &filters)>
        fileChooser;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void buildWidgets();
    QWidget *buildInputs();
    void buildChartAndTable(class QSplitter *splitter); // DesignStormView.cpp
    void showStorm();
    void showMessage(const QString &text);
    void chooseAndExport(int kind);
    void publishedR();

    StormCalcEngine *m_engine = nullptr; // not owned
    std::unique_ptr<Hyetograph> m_storm;
    FormulaCatalogue *m_db = nullptr;
    QStringList m_userLines;
    QString m_province, m_city;
    int m_formulaIndex = -1;
    QString m_contextError;

    QLabel *m_contextLabel = nullptr;
    QLineEdit *m_PEdit = nullptr;
    QComboBox *m_durationBox = nullptr;
    QComboBox *m_stepBox = nullptr;
    QLineEdit *m_rEdit = nullptr;
    QLabel *m_rLabel = nullptr;
    QLabel *m_summaryLabel = nullptr;
    QChart *m_chart = nullptr;
    QChartView *m_view = nullptr;
    QBarSeries *m_bars = nullptr;
    QTableWidget *m_grid = nullptr;
};

// Adds "设计暴雨雨型…" to the main window's 工具 menu after the curves entry: it opens (or raises)
// the window, which follows the main window's province, city and formula while it is open.
void SetupDesignStormWindow(TFormStormCalc *main);
DesignStormWindow *DesignStormWindowOf(TFormStormCalc *main);
