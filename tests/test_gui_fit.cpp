// Nothing is clipped at the window's minimum size: every label, button, field, list item, combo
// item and table header of the main window in each mode, and of its dialogs, fits its widget,
// and every widget lies inside its parent, with the fonts the program uses on Linux (Noto Sans
// CJK, and WenQuanYi Micro Hei in a second run where fontconfig sees only that font). With
// RL_FIT_SHOTS naming a folder, each window checked is saved there as a PNG.
#include "TestSupport.h"
#include "app/segments/DetailCalcController.h"
#include "app/segments/DetailCalcPanel.h"
#include "app/segments/UnitAddModifyData.h"
#include "app/tools/CurvesWindow.h"
#include "app/window/CataloguePanel.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <functional>
#include <memory>

namespace
{
// Falls back to the class name, so that a message can still point to a widget without an object
// name.
QString NameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QString WithoutMnemonic(QString text)
{
    // Removes an ampersand unless another follows it. "&File" becomes "File", and "A&&B" loses
    // only its second one and becomes "A&B", which is what the widget draws.
    static const QRegularExpression amp(QStringLiteral("&(?!&)"));
    return text.remove(amp);
}

// The widest line of a text.
int TextWidth(const QFontMetrics &fm, const QString &text)
{
    int w = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// A widget that a scroll area shows part of (its viewport's children): it scrolls, it is not cut.
bool Scrolled(const QWidget *w, const QWidget *top)
{
    // The walk begins at the parent, so a scroll area itself is still checked while its contents
    // are not. It stops at top, so a scroll area further out has no influence.
    for (const QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    return false;
}

// Compares the text, plus the icon if there is one, with the rectangle the style leaves for
// contents, and adds one message when either direction is too small. A button without text is
// passed over, so icon-only buttons are not measured.
void CheckButton(QAbstractButton *b, QStringList &out)
{
    const QString text = WithoutMnemonic(b->text());
    if (text.isEmpty())
        return;
    QStyleOptionButton opt;
    // Takes over the widget's rectangle and state; the style computes the contents rectangle from
    // this option, so without it the answer would not match the button.
    opt.initFrom(b);
    opt.text = text;
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    // The element depends on the kind of button: for check boxes and radio buttons the style takes
    // off the room for the indicator, which a push button does not have.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox *>(b))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton *>(b))
        contents = QStyle::SE_RadioButtonContents;
    else if (auto *p = qobject_cast<QPushButton *>(b); p && p->isFlat())
        opt.features |= QStyleOptionButton::Flat;
    const QRect r = b->style()->subElementRect(contents, &opt, b);
    const QFontMetrics fm(b->font());
    // The 4 pixels stand for the gap between icon and text. With a 16-pixel icon, a text 60 wide
    // needs 60 + 16 + 4 = 80.
    const int iconW = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    if (TextWidth(fm, text) + iconW > r.width() || fm.height() > r.height())
        out << QStringLiteral("%1 “%2”: needs %3×%4, has %5×%6")
                   .arg(NameOf(b), text)
                   .arg(TextWidth(fm, text) + iconW)
                   .arg(fm.height())
                   .arg(r.width())
                   .arg(r.height());
}

void CheckLabel(QLabel *l, QStringList &out)
{
    // A label showing a picture has no text to cut.
    if (l->text().isEmpty() || !l->pixmap().isNull())
        return;
    // A wrapped label can break its lines to suit any width, so its needed width is set to 0 and
    // only the height at the present width counts. An unwrapped one must reach its minimum size
    // hint in both directions.
    const QSize need = l->wordWrap() ? QSize(0, l->heightForWidth(l->width())) : l->minimumSizeHint();
    if (need.width() > l->width() || need.height() > l->height())
        out << QStringLiteral("%1 “%2”: needs %3×%4, has %5×%6")
                   .arg(NameOf(l), l->text())
                   .arg(need.width())
                   .arg(need.height())
                   .arg(l->width())
                   .arg(l->height());
}

// Measures against the style's edit field, which excludes the drop-down arrow and the frame. Width
// is reported per item, height once for the box, and the height is checked even when the box has
// no items.
void CheckCombo(QComboBox *c, QStringList &out)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.subControls = QStyle::SC_All;
    const QRect field =
        c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    const QFontMetrics fm(c->font());
    // Any item may be the one the closed box shows.
    for (int i = 0; i < c->count(); ++i)
        if (fm.horizontalAdvance(c->itemText(i)) + 2 > field.width())
            out << QStringLiteral("%1 item “%2”: needs %3, has %4")
                       .arg(NameOf(c), c->itemText(i))
                       .arg(fm.horizontalAdvance(c->itemText(i)) + 2)
                       .arg(field.width());
    if (fm.height() > field.height())
        out << QStringLiteral("%1: text height %2, field %3")
                   .arg(NameOf(c))
                   .arg(fm.height())
                   .arg(field.height());
}

void CheckLineEdit(QLineEdit *e, QStringList &out)
{
    // An empty field shows its placeholder, so that is the text that has to fit; with neither
    // there is nothing to measure.
    const QString text = e->text().isEmpty() ? e->placeholderText() : e->text();
    if (text.isEmpty())
        return;
    QStyleOptionFrame opt;
    opt.initFrom(e);
    // The style takes the frame width off the contents rectangle, so a field drawn without a frame
    // must pass 0 or it would seem narrower than it is.
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QFontMetrics fm(e->font());
    // QLineEdit keeps 2 pixels each side of the text (its horizontal margin) and 1 above and below.
    if (fm.horizontalAdvance(text) + 4 > r.width() || fm.height() > r.height())
        out << QStringLiteral("%1 “%2”: needs %3×%4, has %5×%6")
                   .arg(NameOf(e), text)
                   .arg(fm.horizontalAdvance(text) + 4)
                   .arg(fm.height())
                   .arg(r.width())
                   .arg(r.height());
}

// Compares with the viewport, not the list widget: frame and a visible vertical scroll bar are
// already taken off there, and rows are drawn in what remains.
void CheckList(QListWidget *l, QStringList &out)
{
    const QFontMetrics fm(l->font());
    for (int i = 0; i < l->count(); ++i) {
        const QString text = l->item(i)->text();
        // The rows draw their text 2 pixels in from the left; 2 more on the right.
        if (fm.horizontalAdvance(text) + 4 > l->viewport()->width())
            out << QStringLiteral("%1 item “%2”: needs %3, has %4")
                       .arg(NameOf(l), text)
                       .arg(fm.horizontalAdvance(text) + 4)
                       .arg(l->viewport()->width());
    }
}

void CheckHeader(QHeaderView *h, QStringList &out)
{
    if (h->isHidden() || !h->model())
        return;
    const QFontMetrics fm(h->font());
    // The style's header margin applies on both sides of the text, hence twice.
    const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int i = 0; i < h->count(); ++i) {
        if (h->isSectionHidden(i))
            continue;
        // The index is the logical one for the hidden test, the text and the size alike, so
        // sections moved by the user would still be paired with their own titles.
        const QString text = h->model()->headerData(i, h->orientation()).toString();
        const int need = TextWidth(fm, text) + margin;
        if (need > h->sectionSize(i))
            out << QStringLiteral("%1 section “%2”: needs %3, has %4")
                       .arg(NameOf(h->parentWidget()), text)
                       .arg(need)
                       .arg(h->sectionSize(i));
    }
}

// The bar lays its actions out itself, so each action's rectangle is compared with the bar; one
// that does not lie wholly inside is reported by its title.
void CheckMenuBar(QMenuBar *bar, QStringList &out)
{
    for (QAction *a : bar->actions())
        if (!bar->rect().contains(bar->actionGeometry(a)))
            out << QStringLiteral("menu “%1” is cut off").arg(WithoutMnemonic(a->text()));
}

// What is cut in a window as it stands.
QStringList Clipped(QWidget *top)
{
    // Goes through all descendants of top and collects messages instead of stopping at the first,
    // so a failing test lists everything that is cut at once. An empty list means that nothing was
    // found.
    QStringList out;
    for (QWidget *w : top->findChildren<QWidget *>()) {
        // Child windows have coordinates of their own and get their own check. isVisibleTo asks
        // whether a widget would show with top, so pages hidden behind the current mode are left
        // out.
        if (w->isWindow() || !w->isVisibleTo(top) || Scrolled(w, top) || qobject_cast<QScrollBar *>(w))
            continue;
        QWidget *p = w->parentWidget();
        // A widget's geometry is in its parent's coordinates, so the parent's rect, which starts
        // at 0,0, is the right frame. A widget at x 190 and 20 wide reaches 210 and is reported in
        // a parent 200 wide.
        if (!p->rect().contains(w->geometry()))
            out << QStringLiteral("%1 (%2,%3 %4×%5) lies outside %6 (%7×%8)")
                       .arg(NameOf(w))
                       .arg(w->x())
                       .arg(w->y())
                       .arg(w->width())
                       .arg(w->height())
                       .arg(NameOf(p))
                       .arg(p->width())
                       .arg(p->height());
        // A line edit's action button draws its icon only; its text is the tooltip.
        if (w->inherits("QLineEditIconButton"))
            continue;
        // The first matching cast decides which text check runs. Casts accept subclasses, so check
        // boxes and radio buttons enter by the first branch, and a QTableWidget would enter by
        // that for QTableView. Widgets of other kinds get just the position check above. For a
        // table the horizontal header is measured, not its cells.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            CheckButton(b, out);
        else if (auto *l = qobject_cast<QLabel *>(w))
            CheckLabel(l, out);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            CheckCombo(c, out);
        else if (auto *e = qobject_cast<QLineEdit *>(w); e && !qobject_cast<QAbstractSpinBox *>(p))
            CheckLineEdit(e, out); // a spin box sizes its own field
        else if (auto *list = qobject_cast<QListWidget *>(w))
            CheckList(list, out);
        else if (auto *t = qobject_cast<QTableView *>(w))
            CheckHeader(t->horizontalHeader(), out);
        else if (auto *bar = qobject_cast<QMenuBar *>(w))
            CheckMenuBar(bar, out);
        else if (auto *g = qobject_cast<QGroupBox *>(w); g && !g->title().isEmpty())
            if (QFontMetrics(g->font()).horizontalAdvance(g->title()) + 16 > g->width())
                out << QStringLiteral("%1 title “%2” is cut").arg(NameOf(g), g->title());
    }
    // The group title's 16 pixels above are an allowance for the frame beside the title, so a
    // title 100 wide needs a box of at least 116.
    return out;
}

// A chart's axis labels each have room in their interval (Qt Charts cuts a longer one short).
void CheckChart(QChart *chart, QStringList &out)
{
    for (QAbstractAxis *a : chart->axes()) {
        auto *axis = qobject_cast<QValueAxis *>(a);
        // Fewer than two ticks make no interval, and the division by tickCount() - 1 below would
        // be by zero for a single tick. Axes that are not value axes have no printf-style format
        // to use here.
        if (!axis || axis->tickCount() < 2)
            continue;
        const QFontMetrics fm(axis->labelsFont());
        // The label is rebuilt from the axis's own printf-style format, with the maximum standing
        // for all labels of the axis.
        const QString widest = QString::asprintf(axis->labelFormat().toLatin1().constData(), axis->max());
        const bool across = axis->orientation() == Qt::Horizontal;
        // The plot area is divided by the intervals, one fewer than the ticks: 600 pixels with 7
        // ticks give 100 for each label. A horizontal axis compares the label's width with this, a
        // vertical one the font height.
        const qreal room =
            (across ? chart->plotArea().width() : chart->plotArea().height()) / (axis->tickCount() - 1);
        // A label and the padding Qt Charts keeps around it (a 23-pixel label in 24 pixels is cut).
        const int need = (across ? fm.horizontalAdvance(widest) : fm.height()) + 6;
        if (need > room)
            out << QStringLiteral("%1 labels: “%2” needs %3, a tick has %4")
                       .arg(axis->objectName(), widest)
                       .arg(need)
                       .arg(room);
    }
}

// The window at its minimum size (a window without a minimum at the least its layout allows).
void ShrinkToMinimum(QWidget *w)
{
    // Layout changes still waiting in the event queue are applied first, so the minimum read next
    // is up to date. The second pass, after the resize, lets the layouts place the children before
    // anyone measures them.
    QApplication::processEvents();
    QSize min = w->minimumSize();
    // QSize::isEmpty holds when either side is 0 or less, so a window with a minimum in one
    // direction only also takes the layout's hint.
    if (min.isEmpty())
        min = w->minimumSizeHint();
    w->resize(min);
    QApplication::processEvents();
}

// The family the window must really be using. The variable is set for the second run, which
// wenQuanYi starts; the value also becomes part of the picture names.
const QString kExpectedFamily = qEnvironmentVariableIsSet("RL_FIT_FONT") ? qEnvironmentVariable("RL_FIT_FONT")
                                                                         : QStringLiteral("Noto Sans CJK SC");
} // namespace

// All tests share one main window, built in initTestCase and destroyed in cleanupTestCase, so mode
// and city carry over from test to test, and each test picks the mode it needs first. They bring
// up a window, then pass it to checkWindow, which shrinks it, gathers what is cut and fails with
// the whole list. Dialogs go through checkOpened, which works from a timer because opening them
// may block.
class TestGuiFit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<TFormStormCalc> m_w;

    // Checks the window at its minimum size and saves its picture when asked to.
    void checkWindow(QWidget *w, const QString &shot)
    {
        ShrinkToMinimum(w);
        QStringList cut = Clipped(w);
        if (auto *curves = qobject_cast<CurvesWindow *>(w))
            CheckChart(curves->chart(), cut);
        // Saved before the verdict below, so a window that fails leaves its picture too. The
        // family's first word starts the name, as in "Noto-mode1.png" and "WenQuanYi-mode1.png",
        // which keeps the two runs from overwriting each other.
        if (const QString dir = qEnvironmentVariable("RL_FIT_SHOTS"); !dir.isEmpty())
            w->grab().save(QDir(dir).filePath(
                QStringLiteral("%1-%2.png").arg(kExpectedFamily.section(QLatin1Char(' '), 0, 0), shot)));
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1 at %2×%3:\n  %4")
                                               .arg(shot)
                                               .arg(w->width())
                                               .arg(w->height())
                                               .arg(cut.join(QStringLiteral("\n  ")))));
    }

    // Opens a window with the action (a modal dialog or one of its own), checks it and closes it.
    void checkOpened(QAction *open, const QString &shot, const std::function<void(QWidget *)> &prepare = {})
    {
        QVERIFY2(open->isEnabled(), qPrintable(open->objectName()));
        // Windows that exist already are remembered, so a visible window counts as the opened one
        // if it is new, or if it is the active modal one, as a dialog built earlier and shown
        // again would be.
        const QWidgetList before = QApplication::topLevelWidgets();
        bool seen = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget *t : QApplication::topLevelWidgets())
                if (!seen && t->isVisible() &&
                    (!before.contains(t) || t == QApplication::activeModalWidget()) && t != m_w.get() &&
                    !t->inherits("QMenu")) {
                    // Set before the work starts, because the check processes events and the loop
                    // still has other windows to go through; neither may start a second check.
                    seen = true;
                    poll.stop();
                    if (prepare)
                        prepare(t);
                    checkWindow(t, shot);
                    // Reached even when checkWindow fails, since a failed QVERIFY2 returns from
                    // that function alone. Closing is what lets a blocked trigger() return.
                    t->close();
                }
        });
        poll.start(20);
        open->trigger();
        // Keeps the event loop running for a window that did not block trigger(). The timer's
        // handler refers to locals of this function, so the function has to stay here until the
        // window was seen.
        QTRY_VERIFY2(seen, qPrintable(shot));
    }

    InputPanel *input() const { return m_w->findChild<InputPanel *>(); }
    void chooseMode(CalcMode mode)
    {
        QTest::mouseClick(input()->modeButton(mode), Qt::LeftButton);
        QCOMPARE(input()->mode(), mode);
    }
    void selectCity(const QString &province, const QString &city)
    {
        // Province before city: the city is looked up only after the click on the province has
        // been delivered.
        for (auto [name, text] : {std::pair{"ListBoxProvince", province}, std::pair{"ListBoxCity", city}}) {
            auto *list = m_w->findChild<QListWidget *>(QLatin1String(name));
            const auto items = list->findItems(text, Qt::MatchExactly);
            QVERIFY2(!items.isEmpty(), qPrintable(text));
            // The click goes to a position in the viewport, so the item must be scrolled into view
            // first; the centre of a row outside it would hit nothing.
            list->scrollToItem(items.first());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(items.first()).center());
        }
    }

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toLocal8Bit());
        StormCalcOptions o; // the built-in catalogue: the real names and titles
        o.userFormulaFile = m_home.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
        m_w = std::make_unique<TFormStormCalc>(o);
        m_w->show();
        QVERIFY(QTest::qWaitFor([&] { return m_w->Started(); }, 15000));
        // Every width measured later depends on the font. If a substitute were in use, the results
        // would say nothing about the intended one, so a mismatch fails here and QTest skips the
        // test functions.
        QCOMPARE(QFontInfo(input()->font()).family(), kExpectedFamily);
    }

    void modes_data()
    {
        QTest::addColumn<CalcMode>("mode");
        // The rows come from the program's own table of modes, so a mode added there is checked
        // without a change here.
        for (const CalcModeTraits &m : CalcModes())
            QTest::newRow(qPrintable(QStringLiteral("mode %1").arg(m.number))) << m.mode;
    }

    void modes()
    {
        QFETCH(CalcMode, mode);
        chooseMode(mode);
        checkWindow(m_w.get(), QStringLiteral("mode%1").arg(TraitsOf(mode).number));
    }

    // The longest names of the catalogue: city names, a long formula title.
    void longNames_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::newRow("county") << "重庆"
                                << "酉阳土家族苗族自治县";
        QTest::newRow("district") << "广东"
                                  << "深圳（东部流域和水系）";
        QTest::newRow("long title") << "河南"
                                    << "洛阳";
    }

    void longNames()
    {
        // The picture is named after the first word of the row's tag, so "long title" gives
        // "city-long". First words of the tags must differ, or one picture replaces another.
        QFETCH(QString, province);
        QFETCH(QString, city);
        chooseMode(CalcMode::RoofSingleOutlet);
        selectCity(province, city);
        checkWindow(m_w.get(), QStringLiteral("city-") +
                                   QString::fromLatin1(QTest::currentDataTag()).section(' ', 0, 0));
    }

    void dialogs()
    {
        // Set explicitly, since the shared window is still in whatever mode the previous test
        // left.
        chooseMode(CalcMode::RoofSingleOutlet);
        checkOpened(m_w->Menu_AddNew, QStringLiteral("formula-dialog"));
        // Ticking 分享 the first time asks for a contact number: that box is checked and cancelled.
        checkOpened(m_w->Menu_AddNew, QStringLiteral("formula-dialog-share"), [this](QWidget *d) {
            auto *share = d->findChild<QCheckBox *>(QStringLiteral("CheckBoxShare"));
            QVERIFY(share);
            // Shared with the timer's handler rather than a plain local: if no box opens, click()
            // returns at once, the check fails and this function ends, and the handler would later
            // write to a variable that is gone.
            auto asked = std::make_shared<bool>(false);
            // Scheduled before the click, because the box blocks click() until it is closed; the
            // handler runs inside the box's event loop, and its reject() lets the click return.
            QTimer::singleShot(50, this, [this, asked] {
                auto *ask = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                QVERIFY(ask && ask->objectName() == QLatin1String("ContactInput"));
                *asked = true;
                checkWindow(ask, QStringLiteral("share-contact"));
                ask->reject();
            });
            share->click();
            QVERIFY(*asked);
            // Cancelling the question does not untick the box.
            QVERIFY(share->isChecked());
        });
        checkOpened(m_w->menu_PipeCheck, QStringLiteral("pipe-check"));
        checkOpened(m_w->menu_CheckRules, QStringLiteral("check-rules"));
        checkOpened(m_w->menu_SheetInfo, QStringLiteral("sheet-info"));
        checkOpened(m_w->Menu_About, QStringLiteral("about"));

        checkOpened(m_w->menu_Curves, QStringLiteral("curves"));
        checkOpened(m_w->findChild<QAction *>(QStringLiteral("menu_DesignStorm")),
                    QStringLiteral("design-storm"));
        checkOpened(m_w->findChild<QAction *>(QStringLiteral("Menu_HiddenFormulas")),
                    QStringLiteral("hidden-formulas"));
        // This action belongs to the edit field, not to a menu, so it is looked for among the
        // field's children.
        checkOpened(input()->EditRunoffCoefficient->findChild<QAction *>(QStringLiteral("act_PsiCalculator")),
                    QStringLiteral("psi-calculator"));
    }

    // Over the segment table: the segment dialog, a calculated line, its elevations and several P.
    void segmentDialogs()
    {
        chooseMode(CalcMode::OutdoorDetailed);
        DetailCalcPanel *panel = m_w->findChild<DetailCalcPanel *>();
        QTest::mouseClick(panel->button(1), Qt::LeftButton);
        TFormAddDetailData *d = m_w->DetailControl()->dialog();
        QVERIFY(d && d->isVisible());
        checkWindow(d, QStringLiteral("segment-dialog"));
        d->close();

        // Two segments, one per line, with six fields separated by tabs; the fifth is left empty
        // in both.
        QApplication::clipboard()->setText(
            QStringLiteral("40\t0.35\t3\t0.65\t\t3\n55\t0.42\t3\t0.65\t\t3\n"));
        m_w->DetailControl()->PasteSegments();
        // The line is calculated before the main window is measured, so the table headers and any
        // results are checked in the state a user sees after calculating.
        QTest::mouseClick(panel->button(4), Qt::LeftButton);
        checkWindow(m_w.get(), QStringLiteral("mode4-calculated"));
        checkOpened(m_w->findChild<QAction *>(QStringLiteral("mni_LineElevation")),
                    QStringLiteral("elevations"));
        checkOpened(m_w->menu_MultiPeriod, QStringLiteral("several-periods"));
    }

    // The same checks where WenQuanYi Micro Hei is the only font (a second run of this program).
    void wenQuanYi()
    {
        // The second run executes this same test as well; without the skip it would start a third
        // run, and so on without end.
        if (qEnvironmentVariableIsSet("RL_FIT_FONT"))
            QSKIP("this is the second run");
        QProcess match;
        match.start(QStringLiteral("fc-match"),
                    {QStringLiteral("-f"), QStringLiteral("%{file}"), QStringLiteral("WenQuanYi Micro Hei")});
        QVERIFY(match.waitForFinished());
        const QString file = QString::fromLocal8Bit(match.readAllStandardOutput());
        // fc-match answers with the nearest font even when the one asked for is not installed, so
        // the file's name has to confirm the match.
        QVERIFY2(file.contains(QStringLiteral("wqy")), qPrintable(file)); // fonts-wqy-microhei
        QTemporaryDir dir;
        QFile conf(dir.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // The configuration names a single font folder and includes no other file, so fontconfig
        // offers just the fonts in that folder. The cache has a place of its own in the temporary
        // folder, apart from the user's.
        conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>%1</dir>\n"
                                  "  <cachedir>%2</cachedir>\n</fontconfig>\n")
                       .arg(QFileInfo(file).absolutePath(), dir.filePath(QStringLiteral("cache")))
                       .toUtf8());
        // Closing flushes the text to disk, which must happen before the second run reads it.
        conf.close();
        // Starts from a copy of the present environment, so the display settings and the like
        // still reach the second run; the two entries added choose the fonts and the expected
        // family.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FONTCONFIG_FILE"), conf.fileName());
        env.insert(QStringLiteral("RL_FIT_FONT"), QStringLiteral("WenQuanYi Micro Hei"));
        QProcess run;
        run.setProcessEnvironment(env);
        // Error output is merged into the normal output, so the failure message below can show all
        // the second run printed.
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {});
        // Five minutes, as the whole set of checks runs again; QProcess would otherwise give up
        // after 30 seconds.
        QVERIFY(run.waitForFinished(300000));
        // A QTest program exits with the number of failed tests, so 0 means that none failed. The
        // exit status is checked as well, because a crash leaves no meaningful code.
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, run.readAll().constData());
    }

    void cleanupTestCase() { m_w.reset(); }
};

QTEST_MAIN(TestGuiFit)
#include "test_gui_fit.moc"
