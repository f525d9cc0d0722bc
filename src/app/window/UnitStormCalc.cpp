/*
 * Runs the main window: it joins the input and catalogue panels to the calculation engine and
 * carries the inputs from one session to the next. Choices and edits lead to MyCalcFuncMain, which
 * gathers the widgets into a request, has the engine calculate it and puts the answer back into
 * the panels. The start is split: the constructor builds the widgets and copies the catalogue,
 * then AppFirstIdle opens it and restores the stored inputs. Bool_Loading holds calculations back
 * meanwhile, and shutdown closes the catalogue before its temporary copy is deleted.
 */
#include "app/window/UnitStormCalc.h"

#include "app/formulas/OwnFormulaController.h"
#include "app/help/HelpPictureDialog.h"
#include "app/segments/DetailCalcController.h"
#include "app/tools/CurvesWindow.h"
#include "app/tools/DesignTools.h"
#include "app/tools/MultiPeriodDialog.h"
#include "app/tools/PipeCheckDialog.h"
#include "app/window/CataloguePanel.h"
#include "app/window/FormulaFractionWidget.h"
#include "app/window/HintRefresher.h"
#include "app/window/InputPanel.h"
#include "app/window/NumericFieldFilter.h"
#include "app/window/StartupFolders.h"
#include "app/window/UiFonts.h"
#include "common/Error.h"
#include "common/OrderlyEnd.h"
#include "common/ProgramFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

namespace
{
const char *const kTitle = "澄川汛算通";
} // namespace

TFormStormCalc::TFormStormCalc(const StormCalcOptions &options, QWidget *parent)
    : QMainWindow(parent), m_options(options),
      m_settings(options.iniFileName.isEmpty() ? SettingsFolder() + QStringLiteral("options.ini")
                                               : options.iniFileName)
{
    setObjectName(QStringLiteral("FormStormCalc"));
    setWindowTitle(QString::fromUtf8(kTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(YaHeiPointFont(9));
    // Until AppFirstIdle clears this, MyCalcFuncMain empties the report and calculates nothing, so
    // filling the widgets is harmless without a catalogue.
    Bool_Loading = true;

    // Widgets: two stacked groups in a 4-pixel margin. The window's minimum is theirs: the designed
    // 459 × 591, more where the fonts in use need room for a text.
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    m_top = new CataloguePanel(central);
    m_input = new InputPanel(central);
    layout->addWidget(m_top);
    layout->addWidget(m_input, 1);
    setCentralWidget(central);

    createMenus();
    m_ownFormulas = new OwnFormulaController(this);
    setupOwnFormulaCommands();
    SetupCurvesWindow(this);
    SetupDesignTools(this);

    // Events the user causes.
    CataloguePanel *top = m_top;
    InputPanel *in = m_input;
    connect(top, &CataloguePanel::provinceChosen, this,
            [this] { guarded([this] { ListBoxProvinceClick(); }); });
    connect(top, &CataloguePanel::cityChosen, this, [this] { guarded([this] { ListBoxCityClick(); }); });
    connect(top, &CataloguePanel::formulaChosen, this, [this] { ComboBoxFormulaInCityChange(); });
    // activated and clicked report the user's action, not setCurrentIndex or setChecked, so
    // restoring these widgets from code starts no calculation through them.
    connect(in->cbb_Pipe, &QComboBox::activated, this, [this] { cbb_PipeChange(); });
    connect(in->chk_CalcByInner, &QCheckBox::clicked, this, [this] { cbb_PipeChange(); });
    connect(in->ComboBoxRepeatYear, &QComboBox::activated, this, [this] { ComboBoxRepeatYearChange(); });
    // A click on the mode already shown is dropped, because RadioButton1Click would put the mode's
    // values into the fields again.
    connect(in, &InputPanel::modeClicked, this, [this](CalcMode mode) {
        if (mode != m_shownMode)
            RadioButton1Click(mode);
    });
    connect(in, &InputPanel::captionClicked, this, &TFormStormCalc::btn_RepeatYearClick);
    connect(in->keyFilter, &NumericFieldFilter::keyReleased, this, [this] { MyCalcFuncMain(); });
    connect(in->keyFilter, &NumericFieldFilter::mousePressed, this, [this] { hideBalloon(); });
    connect(in->keyFilter, &NumericFieldFilter::pasteRefused, this, [this](QLineEdit *edit) {
        showBalloon(edit,
                    QStringLiteral("出错：[%1]粘贴的内容不是数值，请检查！").arg(edit->accessibleName()));
    });

    m_hints = new HintRefresher(this);
    m_detail = new DetailCalcController(this, in, top, m_engine, [this] { return gatherRequest(); });
    // A record kept by the segment controller replaces m_allData, which gatherRequest hands to the
    // next calculation as rq.kept.
    m_detail->recordKept = [this](const TAllData &record) { m_allData = record; };
    m_detail->setSettings(&m_settings);
    m_detail->selectCatalogue = [this](const CatalogueSelection &wanted, const QString &repeatYear) {
        guarded([&] { SelectCatalogue(wanted, repeatYear); });
    };
    // The report's padded lines are mostly the same from one key press to the next: their widths
    // are remembered (shaping a line of CJK text is the dearest step of a report).
    m_engine.SetTextMeasure([fm = QFontMetrics(in->Memo_Result->font()),
                             widths = std::make_shared<QHash<QString, int>>()](const QString &s) {
        if (const auto it = widths->constFind(s); it != widths->cend())
            return *it;
        // At 4096 remembered widths the whole table is emptied, so a long session cannot grow it
        // without limit. The shared pointer lets copies of this function use one table.
        if (widths->size() >= 4096)
            widths->clear();
        const int w = fm.horizontalAdvance(s);
        widths->insert(s, w);
        return w;
    });

    // Paths.
    IniFileName = m_settings.fileName();
    ExePath = UserFilesFolder(); // beside the program, or the user's data folder when installed
    UserFormulaFileName = options.userFormulaFile.isEmpty()
                              ? ExePath + QStringLiteral("自定义暴雨强度公式.txt")
                              : options.userFormulaFile;
    SeedPictureFolder(ExePath);

    // The size comes first because the centring below uses rect(), which must already have its
    // final width and height.
    resize(sizeHint());
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());

    // The catalogue is copied out now; it is opened at the first idle moment, after the first paint.
    try {
        DBTempFileName = m_options.catalogueFile.isEmpty() ? ExtractCatalogueResource()
                                                           : CopyCatalogueToTemp(m_options.catalogueFile);
    } catch (const RlError &e) {
        m_saveAtEnd = false; // nothing was restored, so nothing of the stored inputs is overwritten
        // The message waits for the event loop, so the constructor can finish first. AppFirstIdle
        // is not scheduled on this path, so m_started stays false.
        QTimer::singleShot(0, this, [this, msg = e.message()] { showMessage(msg); });
        return;
    }
    QTimer::singleShot(0, this, [this] { AppFirstIdle(); });
}

// The start waits for the window's first paint when the window is on screen, so that the user
// sees the window at once while the catalogue is opened.
bool TFormStormCalc::event(QEvent *e)
{
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::UpdateRequest || e->type() == QEvent::Paint) {
        m_painted = true;
        // AppFirstIdle left this flag when it ran before the first paint. Clearing it before
        // scheduling makes later paints start nothing.
        if (m_startWaitsForPaint) {
            m_startWaitsForPaint = false;
            QTimer::singleShot(0, this, [this] { AppFirstIdle(); });
        }
    }
    return handled;
}

TFormStormCalc::~TFormStormCalc()
{
    // Covers a window destroyed without being closed; after an accepted close this returns at
    // once.
    shutdown();
}

// Runs a slot's work and turns an RlError into a message box, so that the exception does not
// travel out through Qt's signal delivery.
template <class F> void TFormStormCalc::guarded(F &&f)
{
    try {
        f();
    } catch (const RlError &e) {
        showMessage(e.message());
    }
}

void TFormStormCalc::AppFirstIdle()
{
    if (m_firstIdleDone)
        return;
    // A visible window not yet painted ends this pass; event() schedules another after the paint.
    // A hidden window would wait for a paint that may not come, so it goes on at once.
    if (isVisible() && !m_painted && !m_startWaitsForPaint) {
        m_startWaitsForPaint = true;
        return;
    }
    m_firstIdleDone = true;
    try {
        OpenFormulaDB();
        if (m_shutDown || !m_saveAtEnd)
            return; // the catalogue ended the program
        LoadPipeList();
        m_input->checkModeButton(CalcMode::RoofSingleOutlet);
        // Still under Bool_Loading, so this sets layout and default values without a calculation;
        // the one below follows once the flag is cleared.
        RadioButton1Click(CalcMode::RoofSingleOutlet);
        Bool_Loading = false;
        MyCalcFuncMain();
    } catch (const RlError &e) {
        showErrorBox(QStringLiteral("出错：") + e.message());
    }
    // Checked again because an error box runs a nested event loop, in which the window may have
    // been closed.
    if (m_shutDown || !m_saveAtEnd)
        return;
    setWindowTitle(QStringLiteral("%1(Ver%2)").arg(QString::fromUtf8(kTitle), ProgramVersion()));

    // Restoring passes through the same handlers as the user's clicks, each leading to a
    // calculation. The flag holds them back, so one calculation at the end covers the whole
    // restored state.
    Bool_Loading = true;
    bool restored = true;
    try {
        LoadLastData();
    } catch (const RlError &e) {
        restored = false;
        showMessage(e.message());
    }
    Bool_Loading = false;
    // From here on shutdown may save. Ending earlier would otherwise write default inputs over
    // stored ones that were never read.
    m_started = true;
    if (restored)
        MyCalcFuncMain();
    if (!m_options.segmentFile.isEmpty())
        OpenSegmentFile(m_options.segmentFile);
    Q_EMIT started();
}

// Opens the temporary catalogue together with the user's formulas and selects the first province.
// Any failure ends the program without saving, and AppFirstIdle recognises that by m_saveAtEnd
// being false.
void TFormStormCalc::OpenFormulaDB()
{
    const CatalogueOpenResult r = m_engine.OpenCatalogue(DBTempFileName, UserFormulaFileName);
    switch (r.status) {
    case CatalogueOpenStatus::Ok:
        break;
    case CatalogueOpenStatus::FileMissing: {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("信息"), r.message, QMessageBox::Ok, this);
        box.exec();
        endProgram(false);
        return;
    }
    case CatalogueOpenStatus::OpenFailed:
        showErrorBox(QStringLiteral("出错：") + r.message);
        endProgram(false);
        return;
    case CatalogueOpenStatus::VersionMismatch:
        endProgram(false);
        return;
    }
    const CataloguePanel::Change change(*m_top);
    m_top->setProvinces(m_engine.Provinces());
    if (m_top->provinceCount() > 0) {
        m_top->selectProvince(0);
        // The row was set from code, so the handler is called directly to fill the cities, the
        // formulas and the notice.
        ListBoxProvinceClick();
    }
}

void TFormStormCalc::LoadPipeList()
{
    QComboBox *pipe = m_input->cbb_Pipe;
    const QSignalBlocker block(pipe);
    pipe->setUpdatesEnabled(false);
    pipe->clear();
    QStringList names;
    try {
        // PipeNames may throw. The signal blocker undoes itself, but painting must be switched on
        // again by hand before the exception goes on to AppFirstIdle.
        names = m_engine.PipeNames();
    } catch (...) {
        pipe->setUpdatesEnabled(true);
        throw;
    }
    pipe->addItems(names);
    if (pipe->count() > 0)
        pipe->setCurrentIndex(0);
    pipe->setUpdatesEnabled(true);
}

// The close is queued, so callers keep running after this returns and must leave their own work
// themselves.
void TFormStormCalc::endProgram(bool save)
{
    m_saveAtEnd = save;
    QTimer::singleShot(0, this, &QWidget::close);
}

void TFormStormCalc::closeEvent(QCloseEvent *e)
{
    // Unsaved segments are not given up unasked; a termination signal cannot wait, so stderr says it.
    if (!m_shutDown && m_detail && OrderlyEndSignal() != 0) {
        if (m_detail->isModified())
            std::fprintf(stderr, "%s\n", "管段数据已修改，没有保存。");
    } else if (!m_shutDown && m_detail && !m_detail->maySaveChanges()) {
        // An ignored close leaves the window working, so nothing may be shut down before the user
        // has answered.
        e->ignore();
        return;
    }
    shutdown();
    e->accept();
}

void TFormStormCalc::shutdown()
{
    if (m_shutDown)
        return;
    // Set before any other work: a message box below runs an event loop, and a second close
    // arriving there must not save or delete again.
    m_shutDown = true;
    // The database has to let go of the temporary file before it is deleted; Windows refuses to
    // delete a file that is held open.
    if (FormulaCatalogue *db = m_engine.Catalogue())
        db->Close();
    if (m_saveAtEnd && m_started) {
        try {
            SaveLastData();
        } catch (const RlError &e) {
            // At a termination signal nobody may be there to close a box.
            if (OrderlyEndSignal() != 0)
                std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
            else
                showMessage(e.message());
        }
    }
    if (!DBTempFileName.isEmpty())
        DeleteCatalogueTempFile(DBTempFileName);
}

// ---- browsing ----

void TFormStormCalc::ListBoxProvinceClick()
{
    if (m_top->provinceCount() == 0)
        return;
    const CataloguePanel::Change change(*m_top);
    if (!m_top->hasProvince())
        m_top->selectProvince(0);
    const QStringList cities = m_engine.CitiesOf(m_top->selection().province);
    m_top->setCities(cities);
    if (!cities.isEmpty()) {
        m_top->selectCity(0);
        ListBoxCityClick();
    }
}

void TFormStormCalc::ListBoxCityClick()
{
    if (m_top->cityCount() == 0)
        return;
    const CataloguePanel::Change change(*m_top);
    if (!m_top->hasCity())
        m_top->selectCity(0);
    const QString province = m_top->selection().province;
    const QString city = m_top->selection().city;
    m_top->clearFormulas();
    const CitySelection sel = m_engine.SelectCity(province, city);
    m_top->setFormulas(sel.selectorItems, sel.isAuto);
    // Hidden for every city first; applyCityRepeatYears shows it again just for a city whose
    // selection asks for it.
    m_input->showRepeatYearSelector(false);
    m_ownFormulas->enableFormulaCommands(sel.formulaControlsEnabled());
    m_top->Label_Notice->setText(sel.notice);
    // Comes before the calculation below, which reads the return period from EditRepeatYear.
    applyCityRepeatYears(sel);
    ComboBoxFormulaInCityChange();
    if (menu_ShowAreaDefine->isChecked() && isVisible())
        ShowAreaPicture(province, city);
}

void TFormStormCalc::applyCityRepeatYears(const CitySelection &sel)
{
    if (!sel.showRepeatYearSelector)
        return;
    QComboBox *years = m_input->ComboBoxRepeatYear;
    // Refilling the list would otherwise emit index changes for intermediate states.
    const QSignalBlocker block(years);
    years->clear();
    years->addItems(sel.repeatYears);
    if (years->count() > 0) {
        years->setCurrentIndex(0);
        // The selector covers the field, but the field is what gatherRequest reads, so both must
        // hold the same period.
        m_input->EditRepeatYear->setText(years->currentText());
    }
    m_input->showRepeatYearSelector(true);
}

void TFormStormCalc::ComboBoxFormulaInCityChange()
{
    // A city without formulas starts no calculation.
    if (m_top->formulaCount() > 0)
        MyCalcFuncMain();
}

void TFormStormCalc::cbb_PipeChange()
{
    MyCalcFuncMain();
}

void TFormStormCalc::ComboBoxRepeatYearChange()
{
    m_input->EditRepeatYear->setText(m_input->ComboBoxRepeatYear->currentText());
    MyCalcFuncMain();
}

// ---- modes and help ----

void TFormStormCalc::RadioButton1Click(CalcMode mode)
{
    m_shownMode = mode;
    // A mode puts its default P into the field; where the return-period selector covers the field,
    // the period shown there stays the one calculated.
    const QString picked = m_input->ComboBoxRepeatYear->currentText();
    m_input->applyModeLayout(mode);
    m_input->applyModeValues(mode);
    // Has to follow applyModeValues, which may have put the mode's default period into the field
    // behind the selector.
    syncRepeatYearSelector(picked);
    MyCalcFuncMain();
}

void TFormStormCalc::syncRepeatYearSelector(const QString &wanted)
{
    QComboBox *years = m_input->ComboBoxRepeatYear;
    if (!m_input->repeatYearSelectorShown() || years->count() == 0)
        return;
    // With periods 2, 5 and 10 offered, " 5 " is trimmed and found in row 1, while "3" gives -1
    // and falls back to row 0, period 2.
    const int offered = years->findText(wanted.trimmed());
    {
        const QSignalBlocker block(years);
        years->setCurrentIndex(offered >= 0 ? offered : 0);
    }
    m_input->EditRepeatYear->setText(years->currentText());
}

void TFormStormCalc::btn_RepeatYearClick(int tag, const QString &caption)
{
    // Created at the first request and reused afterwards; the window owns it as its parent.
    if (!m_help)
        m_help = new HelpPictureDialog(this);
    if (m_help->preparePicture(tag, caption))
        m_help->exec();
}

// ---- calculation ----

CalcRequest TFormStormCalc::gatherRequest() const
{
    const InputPanel *in = m_input;
    CalcRequest rq;
    rq.mode = in->mode();
    rq.fields = in->fieldTexts();
    rq.btn_StormTime = in->btn_StormTime->text();
    rq.btn_HengGuanPoDu = in->btn_HengGuanPoDu->text();
    // Without a selected pipe the material is an empty string, whatever text the box shows.
    rq.pipeMaterial = in->cbb_Pipe->currentIndex() >= 0 ? in->cbb_Pipe->currentText() : QString();
    rq.chk_CalcByInner = in->chk_CalcByInner->isChecked();
    // Assigns just the base part of the request, the catalogue selection; the members set above
    // keep their values.
    static_cast<CatalogueSelection &>(rq) = m_top->selection();
    rq.Bool_Loading = Bool_Loading;
    rq.checkSettings = m_settings.checks;
    // The previous run's data goes back to the engine, so a calculation can depend on the one
    // before it.
    rq.kept = m_allData;
    return rq;
}

void TFormStormCalc::MyCalcFuncMain()
{
    // The balloon of the last run is hidden only once this run has no balloon to show: hiding it
    // and showing the same text again at once would leave it hidden.
    const QString shownBalloon = m_lastBalloon;
    m_lastBalloon.clear();
    m_input->Memo_Result->clear();
    m_top->PanelFormula->showFractionParts();
    if (Bool_Loading) {
        hideBalloonText(shownBalloon);
        return;
    }

    const CalcRequest request = gatherRequest();
    const CalcResult r = m_engine.MyCalcFuncMain(request);
    if (r.status != CalcStatus::Loading) {
        m_allData = r.data;
        // Modes are numbered from 1, so mode 1 is kept in slot 0. Request, user formulas and
        // result are stored together, so they describe the same run even after the fields change.
        m_lastRun[size_t(TraitsOf(request.mode).number - 1)] =
            ModeRun{request, m_engine.UserFormulaLines(), r};
    }
    if (r.status != CalcStatus::InputError)
        hideBalloonText(shownBalloon);

    FormulaFractionWidget *panel = m_top->PanelFormula;
    if (r.display.labelsBuilt) {
        const FormulaStrings &l = r.display.labels;
        panel->setFraction({l.symbol, l.numerator, l.base, l.exponent, l.unit});
    }
    if (!r.display.fractionVisible)
        panel->setPlainText(r.display.panelText);
    if (r.placeholderText)
        m_top->setPlaceholderTitle(*r.placeholderText);
    // The engine's index is checked against the rows the selector holds at this moment before it
    // is used.
    if (r.selectedFormulaIndex && *r.selectedFormulaIndex < m_top->formulaCount())
        m_top->selectFormula(*r.selectedFormulaIndex);

    // A mode that works over segments writes no report here; its memo stays empty, as cleared
    // above.
    const bool showsReport = !TraitsOf(m_input->mode()).overSegments;
    switch (r.status) {
    case CalcStatus::Ok:
        if (showsReport) {
            QPlainTextEdit *memo = m_input->Memo_Result;
            QString text = r.report;
            // Plain line feeds keep a carriage return from reaching the text widget as a character
            // of its own.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            memo->setPlainText(text);
            memo->moveCursor(QTextCursor::End);
            memo->ensureCursorVisible();
        }
        break;
    case CalcStatus::InputError:
        // The report says which field is wrong while the balloon is away.
        if (showsReport)
            m_input->Memo_Result->setPlainText(r.balloonText);
        // Without a named field the balloon has nothing to point at, and showBalloon falls back to
        // an error box.
        showBalloon(r.errorField ? m_input->field(*r.errorField) : nullptr, r.balloonText);
        break;
    case CalcStatus::Error:
        showErrorBox(r.errorBoxText());
        break;
    case CalcStatus::NoFormula:
        // Says so and names the ranges the city's formulas hold for.
        if (showsReport)
            m_input->Memo_Result->setPlainText(
                QString(r.report).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        break;
    case CalcStatus::Loading:
        break;
    }
}

void TFormStormCalc::showBalloon(QLineEdit *field, const QString &text)
{
    m_lastBalloon = text;
    m_hints->setBalloonText(text);
    if (!field) {
        showErrorBox(text);
        return;
    }
    if (field->isVisible())
        field->setFocus();
    // The tip hangs from the middle of the lower edge: for a field 100 wide and 24 high, the point
    // (50, 24) in its own coordinates.
    const QPoint at = field->mapToGlobal(QPoint(field->width() / 2, field->height()));
    // Qt keeps a shown tip of the same text as it is, its time running out; a zero-width mark
    // makes it a new tip, so the balloon stays its full time after every edit.
    QString shown = text;
    // Repeating "X" alternates: the first tip is "X", the second "X" plus the mark. For the third,
    // m_shownTip no longer equals "X", so plain "X" is shown, again different from the tip on
    // screen.
    if (QToolTip::isVisible() && QToolTip::text() == m_shownTip && m_shownTip == text)
        shown += QChar(0x200B);
    m_shownTip = shown;
    m_hints->setBalloonText(shown);
    QToolTip::showText(at, shown, field, QRect(), 5000);
}

void TFormStormCalc::hideBalloon()
{
    hideBalloonText(m_lastBalloon);
    m_lastBalloon.clear();
}

void TFormStormCalc::hideBalloonText(const QString &text)
{
    // The comparison with m_shownTip leaves tips of other widgets alone. The given text only tells
    // whether there was a balloon; it may lack the mark, so it is not compared.
    if (!text.isEmpty() && QToolTip::isVisible() && QToolTip::text() == m_shownTip)
        QToolTip::hideText();
}

void TFormStormCalc::showErrorBox(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

void TFormStormCalc::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kTitle), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

// ---- settings ----

void TFormStormCalc::SaveLastData()
{
    // m_settings.last holds what LoadLastData read: a choice this run never had (the lists
    // stayed empty, say with an unreadable user formula file) is written back as it was read.
    LastData &d = m_settings.last;
    const CatalogueSelection &selected = m_top->selection();
    if (m_top->hasProvince())
        d.province = selected.province;
    // The formula index counts within the city's own list, so the two are stored together or not
    // at all.
    if (m_top->hasCity()) {
        d.city = selected.city;
        d.formulaIndex = selected.formulaIndex;
    }
    d.fields = m_input->fieldTexts();
    // An empty list has no choice to store, and its index of -1 would replace the one read at the
    // start.
    if (m_input->cbb_Pipe->count() > 0)
        d.pipeIndex = m_input->cbb_Pipe->currentIndex();
    d.mode = m_input->mode();
    m_settings.showAreaPicture = menu_ShowAreaDefine->isChecked();
    m_settings.save();
}

// Restores in order of dependence: the mode first, as it puts its own values into the fields, then
// the fields, the pipe, the province, the city, the period and last the formula. Changing the
// order would let a later step overwrite a restored value.
void TFormStormCalc::LoadLastData()
{
    m_settings.load();
    const LastData &d = m_settings.last;
    menu_ShowAreaDefine->setChecked(m_settings.showAreaPicture);

    if (d.mode) {
        m_input->checkModeButton(*d.mode); // switches the mode when it differs
        // Skipped when checking the button has already switched the mode, so its values are not
        // applied twice.
        if (m_shownMode != d.mode)
            RadioButton1Click(*d.mode);
    }

    InputPanel *in = m_input;
    for (const InputFieldInfo &f : InputFields()) {
        const QString &value = d.fields.*f.text;
        // A blank stored value leaves the mode's default in the field.
        if (value.trimmed().isEmpty())
            continue;
        in->field(QString::fromLatin1(f.objectName))->setText(value);
    }

    // A stored -1 keeps the pipe that LoadPipeList chose. An index beyond the list, such as 7 with
    // 5 pipes, clears the choice instead of picking another pipe.
    if (d.pipeIndex != -1) {
        const QSignalBlocker block(in->cbb_Pipe);
        in->cbb_Pipe->setCurrentIndex(d.pipeIndex >= 0 && d.pipeIndex < in->cbb_Pipe->count() ? d.pipeIndex
                                                                                              : -1);
    }

    CataloguePanel *top = m_top;
    const CataloguePanel::Change change(*top);
    if (!d.province.trimmed().isEmpty())
        top->selectProvince(top->provinceRow(d.province, Qt::CaseInsensitive));
    // A stored province that is not in the catalogue falls back to the first one, and the stored
    // city, period and formula are then passed over.
    if (!top->hasProvince()) {
        if (top->provinceCount() > 0) {
            top->selectProvince(0);
            ListBoxProvinceClick();
        }
        return;
    }
    // Fills the city list, without which the stored city could not be looked up; the first city it
    // selects is replaced below.
    ListBoxProvinceClick();
    if (!d.city.trimmed().isEmpty())
        top->selectCity(top->cityRow(d.city));
    if (!top->hasCity()) {
        if (top->cityCount() > 0) {
            top->selectCity(0);
            ListBoxCityClick();
        }
        return;
    }
    ListBoxCityClick();
    // A stored period the restored city offers is kept; otherwise the city's first period.
    syncRepeatYearSelector(d.fields.EditRepeatYear);
    // Comes last because ListBoxCityClick refills the formula list. An index outside the new list
    // selects none, and AppFirstIdle calculates afterwards.
    top->selectFormula(d.formulaIndex >= 0 && d.formulaIndex < top->formulaCount() ? d.formulaIndex : -1);
}
