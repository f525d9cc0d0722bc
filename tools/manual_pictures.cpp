// Build-time tool: the manual's pictures, rendered from the real windows on the offscreen platform,
// so they show what the program shows.
//   rl_manual_pictures MANUAL.md OUTPUT_FOLDER
// For each worked example of the manual ("<!-- example: calc ... -->", "<!-- example: detail ...
// -->") the main window in that mode with the example's values, calculated (mode1.png ...
// mode4.png), the pipe check opened after the outdoor estimate; then the segment dialog, the
// formula dialog, the curves window and the design-check rules, opened as a user opens them.
#include "app/segments/DetailCalcController.h"
#include "app/segments/DetailCalcPanel.h"
#include "app/segments/UnitAddModifyData.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"
#include "common/Error.h"
#include "detail/SegmentCsv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <cstdio>
#include <cstdlib>

namespace
{

struct Example {
    QStringList args;
    QString input; // the example's input file, for the detailed mode
};

// The worked examples and their input files, as the manual gives them.
QList<Example> ReadExamples(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression marker(QStringLiteral("^<!-- (example|example-input): (.*) -->$"));
    QMap<QString, QString> inputs;
    QList<Example> examples;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto m = marker.match(lines[i].trimmed());
        if (!m.hasMatch())
            continue;
        if (m.captured(1) == QLatin1String("example")) {
            const QStringList args = m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Only calculations have a window to show; other commands' examples (eval) have none.
            if (args.value(0) != QLatin1String("calc") && args.value(0) != QLatin1String("detail"))
                continue;
            examples.append(
                {args, args.value(0) == QLatin1String("detail") ? inputs.value(args.value(1)) : QString()});
            continue;
        }
        QString block;
        qsizetype j = i + 1;
        while (j < lines.size() && !lines[j].startsWith(QLatin1String("```")))
            ++j;
        for (++j; j < lines.size() && !lines[j].startsWith(QLatin1String("```")); ++j)
            block += lines[j] + QLatin1Char('\n');
        inputs.insert(m.captured(2).trimmed(), block);
        i = j;
    }
    return examples;
}

QString OptionValue(const QStringList &args, const QString &option)
{
    const qsizetype at = args.indexOf(option);
    return at >= 0 ? args.value(at + 1) : QString();
}

void Settle(int ms = 200)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Save(QWidget *w, const QString &path)
{
    Settle();
    if (!w || !w->grab().save(path)) {
        fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The window an action opens (a dialog's exec() included), saved as a picture and closed.
bool SaveOpenedWindow(QAction *action, const QString &path)
{
    QWidgetList shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w;
    bool saved = false, found = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (found || !w->isVisible() || shown.contains(w) || w->inherits("QMenu"))
                continue;
            found = true;
            poll.stop();
            saved = Save(w, path);
            w->close();
        }
    });
    poll.start(50);
    action->trigger();
    QElapsedTimer t;
    t.start();
    while (!found && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!found)
        fprintf(stderr, "%s opened no window\n", qPrintable(action->text()));
    return saved;
}

// The main window in the mode of an example, with its values, calculated.
bool ShowExample(TFormStormCalc &w, const Example &e)
{
    const bool detailed = e.args.value(0) == QLatin1String("detail");
    const CalcMode mode = detailed ? CalcMode::OutdoorDetailed
                                   : CalcMode(OptionValue(e.args, QStringLiteral("--mode")).toInt() - 1);
    InputPanel *in = w.BottomGroup();
    in->checkModeButton(mode);
    w.RadioButton1Click(mode);
    w.SelectCatalogue({OptionValue(e.args, QStringLiteral("--province")),
                       OptionValue(e.args, QStringLiteral("--city")), 0, false},
                      in->EditRepeatYear->text());
    const QList<std::pair<const char *, QLineEdit *>> fields{{"--P", in->EditRepeatYear},
                                                             {"--t", in->EditStormTime},
                                                             {"--t1", in->EditStormTime},
                                                             {"--F", in->EditFlowArea},
                                                             {"--psi", in->EditRunoffCoefficient},
                                                             {"--slope", in->EditHengGuanPoDu},
                                                             {"--pipes", in->EditPipeNum},
                                                             {"--k", in->EditFlowK},
                                                             {"--hang-slope", in->EditXuanDiaoGuanPoDu}};
    for (const auto &[option, field] : fields)
        if (e.args.contains(QLatin1String(option)))
            field->setText(OptionValue(e.args, QLatin1String(option)));
    if (!detailed) {
        w.MyCalcFuncMain();
        return true;
    }
    QStringList pipes;
    for (int i = 0; i < in->cbb_Pipe->count(); ++i)
        pipes << in->cbb_Pipe->itemText(i);
    DetailCalcController *detail = w.DetailControl();
    try {
        LoadSegmentCsvBytes(detail->panel()->segments(), e.input.toUtf8(), e.args.value(1), pipes,
                            in->cbb_Pipe->currentText(), in->EditHengGuanPoDu->text());
    } catch (const RlError &err) {
        fprintf(stderr, "%s\n", qPrintable(err.message()));
        return false;
    }
    detail->MyCalcFuncDetail();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: rl_manual_pictures MANUAL.md OUTPUT_FOLDER\n");
        return 2;
    }
    // A home of its own: the window's settings and own formulas of the user building it stay out.
    QTemporaryDir home;
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        qputenv(name, home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RainLedger"));
    QApplication::setOrganizationName(QStringLiteral("aqualune"));
    const QList<Example> examples = ReadExamples(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (examples.isEmpty() || !QDir().mkpath(out.path())) {
        fprintf(stderr, "no worked examples in %s\n", argv[1]);
        return 1;
    }

    StormCalcOptions options;
    options.userFormulaFile = home.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
    options.iniFileName = home.filePath(QStringLiteral("options.ini"));
    TFormStormCalc w(options);
    // A message box waits for an answer nobody gives at build time: say what it asks and fail.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            fprintf(stderr, "rl_manual_pictures: the window asks \"%s\"\n", qPrintable(box->text()));
            std::_Exit(1);
        }
    });
    watch.start(200);
    w.show();
    QElapsedTimer t;
    t.start();
    while (!w.Started() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    bool ok = w.Started();
    for (const Example &e : examples) {
        const bool detailed = e.args.value(0) == QLatin1String("detail");
        const QString name =
            detailed ? QStringLiteral("mode4.png")
                     : QStringLiteral("mode%1.png").arg(OptionValue(e.args, QStringLiteral("--mode")));
        ok = ok && ShowExample(w, e) && Save(&w, out.filePath(name));
        // The pipe check starts from the outdoor estimate's inputs: those of its example.
        if (ok && name == QLatin1String("mode3.png"))
            ok = SaveOpenedWindow(w.menu_PipeCheck, out.filePath(QStringLiteral("pipecheck.png")));
    }
    // The detailed line is shown now: its first segment in the segment dialog.
    DetailCalcController *detail = w.DetailControl();
    if (ok) {
        detail->panel()->selectRow(1);
        detail->ModifyDetailData();
        ok = Save(detail->dialog(), out.filePath(QStringLiteral("segment.png")));
        if (detail->dialog())
            detail->dialog()->hide();
    }
    ok = ok && SaveOpenedWindow(w.menu_modify, out.filePath(QStringLiteral("formula.png"))) &&
         SaveOpenedWindow(w.menu_Curves, out.filePath(QStringLiteral("curves.png"))) &&
         SaveOpenedWindow(w.menu_CheckRules, out.filePath(QStringLiteral("rules.png")));
    detail->undoStack()->setClean();
    return ok ? 0 : 1;
}
