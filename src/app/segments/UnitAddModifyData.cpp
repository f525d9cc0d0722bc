/*
 * Builds a form for one pipe segment and hands the typed texts to the acceptEntry callback, which
 * does the work on the table. The constructor creates and wires the widgets; from then on the
 * widgets themselves hold the entry, and entry() and setEntry() only copy texts between them and a
 * SegmentEntry. A click on the add button checks four fields, calls acceptEntry with the current
 * mode and turns a reported field into a balloon beside it. Separately, the show counter and the
 * activation events decide when the form hides itself, so these handlers depend on each other.
 */
#include "app/segments/UnitAddModifyData.h"

#include "app/tools/PsiCalculatorDialog.h"
#include "app/window/NumericFieldFilter.h"
#include "common/NumberText.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

namespace
{
// The caption becomes the accessible name, which the refused-paste balloon later quotes to tell
// the user which field is meant.
QLineEdit *makeField(QWidget *parent, const char *name, const QString &caption, const QString &text)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(caption);
    e->setAlignment(Qt::AlignCenter);
    // An input method commits composed text and a drop inserts text without ordinary key presses,
    // so both are switched off for fields whose typing is filtered by key.
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    e->setAcceptDrops(false);
    e->setFixedWidth(110);
    return e;
}

// Adding items to an empty combo box selects the first one, so a list made here starts at index 0
// unless it has no items.
QComboBox *makeList(QWidget *parent, const char *name, const QString &caption, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setAccessibleName(caption);
    c->addItems(items);
    return c;
}
} // namespace

// The order of the steps matters. showConverted() reads both measured fields and both unit lists
// and writes both labels, so these six widgets must exist before it is connected or called.
TFormAddDetailData::TFormAddDetailData(const QStringList &materials, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FormAddDetailData"));
    setWindowTitle(QStringLiteral("添加数据"));
    setModal(false);

    edt_PipeLength = makeField(this, "edt_PipeLength", QStringLiteral("管段长度"), QStringLiteral("30"));
    edt_WaterArea = makeField(this, "edt_WaterArea", QStringLiteral("汇水面积"), QStringLiteral("1000"));
    edt_RepeatYear = makeField(this, "edt_RepeatYear", QStringLiteral("重现期"), QStringLiteral("3"));
    edt_JingLiuXiShu =
        makeField(this, "edt_JingLiuXiShu", QStringLiteral("径流系数"), QStringLiteral("0.65"));
    EditHengGuanPoDu = makeField(this, "EditHengGuanPoDu", QStringLiteral("管段坡度"), QStringLiteral("10"));
    edt_GroundLevel = makeField(this, "edt_GroundLevel", QStringLiteral("下端地面标高"), QString());
    edt_GroundLevel->setToolTip(QStringLiteral("管段下游端的地面标高（m），不计算标高时留空"));
    cbb_PipeLengthUnit = makeList(this, "cbb_PipeLengthUnit", QStringLiteral("管段长度单位"),
                                  {QStringLiteral("m"), QStringLiteral("km")});
    cbb_WaterAreaUnit = makeList(this, "cbb_WaterAreaUnit", QStringLiteral("汇水面积单位"),
                                 {QStringLiteral("ha"), QStringLiteral("m2")});
    // Selects "m2", so the preset area of 1000 stands for 1000 m2 and the label beside it starts
    // as "= 0.1000 ha".
    cbb_WaterAreaUnit->setCurrentIndex(1);
    lbl_PipeLengthConverted = new QLabel(this);
    lbl_PipeLengthConverted->setObjectName(QStringLiteral("lbl_PipeLengthConverted"));
    lbl_WaterAreaConverted = new QLabel(this);
    lbl_WaterAreaConverted->setObjectName(QStringLiteral("lbl_WaterAreaConverted"));
    for (QLabel *l : {lbl_PipeLengthConverted, lbl_WaterAreaConverted}) {
        l->setTextFormat(Qt::PlainText);
        // Room for the longest value the table takes, so the dialog keeps its size as one types.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("= 0000000.0000 ha")));
    }
    // textChanged also fires when code sets the text, so setEntry() and the rewriting in
    // CheckEditValue() refresh the labels without a call of their own.
    for (QLineEdit *e : {edt_PipeLength, edt_WaterArea})
        connect(e, &QLineEdit::textChanged, this, &TFormAddDetailData::showConverted);
    for (QComboBox *c : {cbb_PipeLengthUnit, cbb_WaterAreaUnit})
        connect(c, &QComboBox::currentIndexChanged, this, &TFormAddDetailData::showConverted);
    // The preset texts were in place before the connections were made, so the labels need this
    // first fill.
    showConverted();
    cbb_Pipe = makeList(this, "cbb_Pipe", QStringLiteral("管道材质"), materials);
    // With no materials the index is -1, which entry() reports as an empty material.
    cbb_Pipe->setCurrentIndex(materials.isEmpty() ? -1 : 0);
    cbb_Pipe->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    // Only digits, the point and backspace in the four number fields; the slope takes any key.
    auto *filter = new NumericFieldFilter(this);
    // The ground level is not attached either. Its text, like that of the return period, is not
    // checked by btn_AddClick() itself but judged by acceptEntry.
    for (QLineEdit *e : {edt_PipeLength, edt_WaterArea, edt_RepeatYear, edt_JingLiuXiShu})
        filter->attach(e);
    // The return period is passed as a function, so a call reads the field as it stands then and
    // not as it stood when the dialog was built.
    AttachPsiCalculator(edt_JingLiuXiShu, [this] { return edt_RepeatYear->text(); });
    // The text comparison limits this to the dialog's own balloon; another tooltip, such as the
    // hint on the ground level, is left alone.
    connect(filter, &NumericFieldFilter::mousePressed, this, [this] {
        if (QToolTip::isVisible() && QToolTip::text() == m_lastBalloon)
            QToolTip::hideText();
    });
    connect(filter, &NumericFieldFilter::pasteRefused, this, [this](QLineEdit *edit) {
        showBalloon(edit,
                    QStringLiteral("出错：[%1]粘贴的内容不是数值，请检查！").arg(edit->accessibleName()));
    });

    btn_Add = new QPushButton(QStringLiteral("添加"), this);
    btn_Add->setObjectName(QStringLiteral("btn_Add"));
    btn_Add->setAccessibleName(btn_Add->text());
    btn_Add->setDefault(true);
    btn_Close = new QPushButton(QStringLiteral("关闭"), this);
    btn_Close->setObjectName(QStringLiteral("btn_Close"));
    btn_Close->setAccessibleName(btn_Close->text());
    // Push buttons in a dialog are auto-default, so a focused close button would otherwise take
    // over Enter from the add button.
    btn_Close->setAutoDefault(false);
    connect(btn_Add, &QPushButton::clicked, this, &TFormAddDetailData::btn_AddClick);
    // Hiding keeps the object and its texts, so the next showing starts with what was last typed.
    connect(btn_Close, &QPushButton::clicked, this, &QWidget::hide);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 12);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("管段长度："), edt_PipeLength), 0, 0);
    grid->addWidget(edt_PipeLength, 0, 1);
    grid->addWidget(cbb_PipeLengthUnit, 0, 2);
    grid->addWidget(lbl_PipeLengthConverted, 0, 3);
    grid->addWidget(label(QStringLiteral("汇水面积："), edt_WaterArea), 1, 0);
    grid->addWidget(edt_WaterArea, 1, 1);
    grid->addWidget(cbb_WaterAreaUnit, 1, 2);
    grid->addWidget(lbl_WaterAreaConverted, 1, 3);
    grid->addWidget(label(QStringLiteral("   重现期："), edt_RepeatYear), 2, 0);
    grid->addWidget(edt_RepeatYear, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("年"), this), 2, 2);
    grid->addWidget(label(QStringLiteral("径流系数："), edt_JingLiuXiShu), 3, 0);
    grid->addWidget(edt_JingLiuXiShu, 3, 1);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    grid->addWidget(rule, 4, 0, 1, 4);
    grid->addWidget(label(QStringLiteral("管道材质："), cbb_Pipe), 5, 0);
    grid->addWidget(cbb_Pipe, 5, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("管段坡度："), EditHengGuanPoDu), 6, 0);
    grid->addWidget(EditHengGuanPoDu, 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("‰(千分)"), this), 6, 2);
    grid->addWidget(label(QStringLiteral("下端地面标高："), edt_GroundLevel), 7, 0);
    grid->addWidget(edt_GroundLevel, 7, 1);
    grid->addWidget(new QLabel(QStringLiteral("m（可空）"), this), 7, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_Add);
    buttons->addWidget(btn_Close);
    grid->addLayout(buttons, 8, 0, 1, 4);
    // The window follows the layout's size hint and cannot be resized by hand, so a label that
    // grew would resize the whole dialog; the minimum width set above prevents that while typing.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

// The mode is stored as well as shown because btn_AddClick() passes it to acceptEntry. The texts
// set by the constructor match the initial Add mode.
void TFormAddDetailData::setMode(SegmentEntryMode mode)
{
    m_mode = mode;
    switch (mode) {
    case SegmentEntryMode::Add:
        setWindowTitle(QStringLiteral("添加数据"));
        btn_Add->setText(QStringLiteral("添加"));
        break;
    case SegmentEntryMode::Insert:
        setWindowTitle(QStringLiteral("插入数据"));
        btn_Add->setText(QStringLiteral("插入"));
        break;
    case SegmentEntryMode::Modify:
        setWindowTitle(QStringLiteral("修改数据"));
        btn_Add->setText(QStringLiteral("修改"));
        break;
    }
    btn_Add->setAccessibleName(btn_Add->text());
}

// The texts are taken as they stand, without checking or conversion, and the units travel beside
// them as text. btn_AddClick() therefore calls this only after its checks have rewritten the
// fields.
SegmentEntry TFormAddDetailData::entry() const
{
    SegmentEntry e;
    e.length = edt_PipeLength->text();
    e.lengthUnit = cbb_PipeLengthUnit->currentText();
    e.area = edt_WaterArea->text();
    e.areaUnit = cbb_WaterAreaUnit->currentText();
    e.returnPeriod = edt_RepeatYear->text();
    e.runoff = edt_JingLiuXiShu->text();
    e.material = cbb_Pipe->currentIndex() >= 0 ? cbb_Pipe->currentText() : QString();
    e.slope = EditHengGuanPoDu->text();
    e.groundElevation = edt_GroundLevel->text();
    return e;
}

// The unit lists keep their selection and the entry's own units are not read, so length and area
// must be given in the units the dialog shows. A material that is not in the list gives index -1
// and leaves nothing selected.
void TFormAddDetailData::setEntry(const SegmentEntry &e)
{
    edt_PipeLength->setText(e.length);
    edt_WaterArea->setText(e.area);
    edt_RepeatYear->setText(e.returnPeriod);
    edt_JingLiuXiShu->setText(e.runoff);
    EditHengGuanPoDu->setText(e.slope);
    edt_GroundLevel->setText(e.groundElevation);
    cbb_Pipe->setCurrentIndex(cbb_Pipe->findText(e.material, Qt::MatchExactly));
}

void TFormAddDetailData::showConverted()
{
    // Into the table's unit with the table's decimals, computed as accepting does (what the row
    // will hold); out of it in general form.
    double v = 0;
    // For example, 0.5 with "km" selected gives 500 and shows "= 500.00 m". The comparison uses
    // the item text from the constructor; any other text takes the metre branch, so a renamed item
    // must be changed here too.
    if (!ParseNumber(edt_PipeLength->text(), &v))
        lbl_PipeLengthConverted->clear();
    else if (cbb_PipeLengthUnit->currentText() == QStringLiteral("km"))
        lbl_PipeLengthConverted->setText(QStringLiteral("= %1 m").arg(FloatToFixedStr(2, v * 1000)));
    else
        lbl_PipeLengthConverted->setText(QStringLiteral("= %1 km").arg(FormatGeneral(v / 1000)));
    // v is reused, which works because the length label is finished by now. For example, 500 with
    // "m2" selected gives 500 / 10000 = 0.05 and shows "= 0.0500 ha".
    if (!ParseNumber(edt_WaterArea->text(), &v))
        lbl_WaterAreaConverted->clear();
    else if (cbb_WaterAreaUnit->currentText() == QStringLiteral("m2"))
        lbl_WaterAreaConverted->setText(QStringLiteral("= %1 ha").arg(FloatToFixedStr(4, v / 10000)));
    else
        lbl_WaterAreaConverted->setText(QStringLiteral("= %1 m2").arg(FormatGeneral(v * 10000)));
}

// The text is remembered before the tooltip appears, since the mouse-press handler recognises the
// balloon by it. The balloon points at the middle of the field's lower edge.
void TFormAddDetailData::showBalloon(QWidget *field, const QString &text)
{
    m_lastBalloon = text;
    field->setFocus();
    const QPoint at = field->mapToGlobal(QPoint(field->width() / 2, field->height()));
    QToolTip::showText(at, text, field, QRect(), 5000);
}

// On failure the typed text stays in the field, so the user can correct it instead of typing it
// again.
bool TFormAddDetailData::CheckEditValue(QLineEdit *edit, const QString &name, double &value)
{
    if (!ParseNumber(edit->text(), &value)) {
        showBalloon(edit, QStringLiteral("出错：") + name + QStringLiteral("数值有误，请检查！"));
        return false;
    }
    edit->setText(FormatGeneral(value));
    return true;
}

// Clearing the remembered balloon first means that lastBalloonText() afterwards tells only about
// this attempt.
void TFormAddDetailData::btn_AddClick()
{
    m_lastBalloon.clear();
    double value = 0;
    // The order decides which error is reported, because the loop stops at the first bad field.
    // Fields before it have already been rewritten by then. The parsed numbers are dropped; the
    // entry carries the texts.
    const std::pair<QLineEdit *, SegmentField> checked[] = {{edt_PipeLength, SegmentField::Length},
                                                            {edt_WaterArea, SegmentField::Area},
                                                            {edt_JingLiuXiShu, SegmentField::Runoff},
                                                            {EditHengGuanPoDu, SegmentField::Slope}};
    for (const auto &[edit, field] : checked)
        if (!CheckEditValue(edit, SegmentFieldName(field), value))
            return;
    // Without a callback the click only checks the four fields and rewrites them.
    if (!acceptEntry)
        return;
    SegmentEntry e = entry();
    const SegmentEntryResult result = acceptEntry(m_mode, e);
    if (result.failedField == SegmentField::ReturnPeriod) {
        // The return period is checked after the others; nothing was written.
        showBalloon(edt_RepeatYear, SegmentFieldMessage(SegmentField::ReturnPeriod));
        return;
    }
    if (result.failedField == SegmentField::GroundElevation) {
        showBalloon(edt_GroundLevel, SegmentFieldMessage(SegmentField::GroundElevation));
        return;
    }
    // e went to acceptEntry by reference, so it may come back changed. Only the ground level is
    // copied back to the dialog. This line also runs when the entry was not accepted for a reason
    // other than the two fields above.
    edt_GroundLevel->setText(e.groundElevation); // as accepting rewrote it
    if (result.accepted()) {
        // Ready for the next segment of the line.
        edt_PipeLength->setFocus();
        // With the old length selected, the first key typed replaces it, while the other fields
        // keep their values for the next segment.
        edt_PipeLength->selectAll();
    }
}

// ActivationChange is sent both on gaining and on losing activation; the second test keeps only
// the loss.
void TFormAddDetailData::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) {
        // Looked at once the activation has settled: which window took it over. A dialog shown
        // again in the meantime (reopened from the main window) stays.
        const int shown = m_shown;
        // If the count was 3 at the deactivation and the dialog is shown again before the timer
        // runs, it is 4 and the check is skipped. Passing this as the context drops the call if
        // the dialog is destroyed first.
        QTimer::singleShot(0, this, [this, shown] {
            if (shown == m_shown)
                hideWhenAnotherWindowIsActive();
        });
    }
}

// Counting a show makes any check still waiting from an earlier deactivation out of date.
void TFormAddDetailData::showEvent(QShowEvent *e)
{
    ++m_shown;
    QDialog::showEvent(e);
}

// The test for the active window matters when hideWhenAnotherWindowIsActive() did the hiding:
// another window is active then and must not lose its activation to the owner.
void TFormAddDetailData::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    // Closed while it had the keyboard: the window it belongs to takes it back, so the table's
    // keys work at once.
    if (QApplication::activeWindow() == this && parentWidget())
        parentWidget()->window()->activateWindow();
}

// The dialog may have been closed before the delayed call arrives, hence the test for visibility.
// Popups are exempt because they are short-lived lists and menus, not a window the user has moved
// on to.
void TFormAddDetailData::hideWhenAnotherWindowIsActive()
{
    QWidget *active = QApplication::activeWindow();
    // No active window: the user switched to another application; the dialog stays.
    if (isVisible() && active && active != this && active->windowType() != Qt::Popup)
        hide();
}
