#include "app/window/InputPanel.h"

#include "app/segments/DetailCalcPanel.h"
#include "app/window/NumericFieldFilter.h"
#include "app/window/TextRowDelegate.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace
{
// Design geometry (pixels at 96 dpi) of the group as drawn at the window's designed size.
constexpr int kDesignWidth = 451;
constexpr int kCaptionLeft = 8, kCaptionW = 105, kCaptionH = 25;
constexpr int kFieldW = 100;
constexpr int kCaptionReach = 12; // the right captions reach this far left of their column
constexpr int kBorder = 2;

// The closed return-period selector shows its value centred, as its drop-down items are.
class CentredComboBox : public QComboBox
{
  public:
    using QComboBox::QComboBox;

  protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        const QString text = opt.currentText;
        opt.currentText.clear();
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(field, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
};

QPushButton *makeCaption(QWidget *parent, const char *name, int tag, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setProperty("tag", tag);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: right; padding: 0 2px; border: none; }"
                                    "QPushButton:hover { color: #0055cc; text-decoration: underline; }"));
    return b;
}

QLineEdit *makeField(QWidget *parent, const char *name, const QString &text, const QString &cue)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(Qt::AlignCenter);
    e->setPlaceholderText(cue);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    e->setAcceptDrops(false); // a dropped text would change the field without a recalculation
    return e;
}

std::size_t IndexOf(CalcMode mode)
{
    return std::size_t(&TraitsOf(mode) - CalcModes().data());
}

// The fields in the order a mode change hides those its mode does not use.
constexpr InputField kHidingOrder[] = {
    InputField::RepeatYear,        InputField::StormTime, InputField::HengGuanPoDu,     InputField::FlowArea,
    InputField::RunoffCoefficient, InputField::PipeNum,   InputField::XuanDiaoGuanPoDu, InputField::FlowK};
// The fields of the left column, whose rows lie between the mode buttons and the report.
constexpr InputField kLeftColumn[] = {InputField::RepeatYear, InputField::FlowArea, InputField::HengGuanPoDu,
                                      InputField::FlowK};
} // namespace

InputPanel::InputPanel(QWidget *parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("GroupBox2"));
    for (const CalcModeTraits &m : CalcModes()) {
        auto *b = new QRadioButton(m.name, this);
        b->setObjectName(QStringLiteral("RadioButton%1").arg(m.number));
        b->setProperty("tag", m.number);
        // Reacts to the button becoming checked however that happens: a click, the keyboard, or an
        // assistive tool's toggle action.
        connect(b, &QRadioButton::toggled, this, [this, mode = m.mode](bool on) {
            if (on)
                Q_EMIT modeClicked(mode);
        });
        RadioButton[IndexOf(m.mode)] = b;
    }
    modeButton(CalcMode::RoofSingleOutlet)->setChecked(true);

    const FieldTexts designed = DesignedFieldDefaults();
    btn_RepeatYear = makeCaption(this, "btn_RepeatYear", 1, QStringLiteral("重现期P(年)："));
    btn_StormTime = makeCaption(this, "btn_StormTime", 2, QStringLiteral("降雨历时t(分钟)："));
    btn_FlowArea = makeCaption(this, "btn_FlowArea", 4, QStringLiteral("汇水面积F(m²)："));
    btn_RunoffCoefficient = makeCaption(this, "btn_RunoffCoefficient", 5, QStringLiteral("综合径流系数ψ："));
    btn_HengGuanPoDu = makeCaption(this, "btn_HengGuanPoDu", 7, QStringLiteral("排出管坡度(‰)："));
    btn_CalcAreaNum = makeCaption(this, "btn_CalcAreaNum", 6, QStringLiteral("管道数量n："));
    btn_Pipe = makeCaption(this, "btn_Pipe", 8, QStringLiteral("管道材质："));
    btn_FlowK = makeCaption(this, "btn_FlowK", 3, QStringLiteral("流量校正系数k："));
    btn_XuanDiaoGuanPoDu = makeCaption(this, "btn_XuanDiaoGuanPoDu", 7, QStringLiteral("悬吊管坡度(‰)："));
    for (QPushButton *b : {btn_RepeatYear, btn_StormTime, btn_FlowArea, btn_RunoffCoefficient,
                           btn_HengGuanPoDu, btn_CalcAreaNum, btn_Pipe, btn_FlowK, btn_XuanDiaoGuanPoDu})
        connect(b, &QPushButton::clicked, this,
                [this, b] { Q_EMIT captionClicked(b->property("tag").toInt(), b->text()); });

    EditRepeatYear = makeField(this, "EditRepeatYear", designed.EditRepeatYear, QStringLiteral("重现期P"));
    EditStormTime = makeField(this, "EditStormTime", designed.EditStormTime, QStringLiteral("输入暴雨历时t"));
    EditFlowArea = makeField(this, "EditFlowArea", designed.EditFlowArea, QStringLiteral("汇水面积F"));
    EditRunoffCoefficient = makeField(this, "EditRunoffCoefficient", designed.EditRunoffCoefficient,
                                      QStringLiteral("综合径流系数ψ"));
    EditHengGuanPoDu =
        makeField(this, "EditHengGuanPoDu", designed.EditHengGuanPoDu, QStringLiteral("坡度‰"));
    EditPipeNum = makeField(this, "EditPipeNum", designed.EditPipeNum, QStringLiteral("管道数量n"));
    EditFlowK = makeField(this, "EditFlowK", designed.EditFlowK, QStringLiteral("流量矫正系数k"));
    EditXuanDiaoGuanPoDu =
        makeField(this, "EditXuanDiaoGuanPoDu", designed.EditXuanDiaoGuanPoDu, QStringLiteral("悬吊管坡度‰"));

    nameFieldsByCaptions();

    keyFilter = new NumericFieldFilter(this);
    for (QLineEdit *e : {EditRepeatYear, EditStormTime, EditFlowArea, EditRunoffCoefficient, EditHengGuanPoDu,
                         EditPipeNum, EditFlowK, EditXuanDiaoGuanPoDu})
        keyFilter->attach(e);

    cbb_Pipe = new QComboBox(this);
    cbb_Pipe->setObjectName(QStringLiteral("cbb_Pipe"));
    // A longer material name may need a wider box: the window's layout asks again.
    connect(cbb_Pipe->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        updateGeometry();
        if (m_layoutMode)
            placeRows();
    });
    chk_CalcByInner = new QCheckBox(QStringLiteral("按内径计算"), this);
    chk_CalcByInner->setObjectName(QStringLiteral("chk_CalcByInner"));

    ComboBoxRepeatYear = new CentredComboBox(this);
    ComboBoxRepeatYear->setObjectName(QStringLiteral("ComboBoxRepeatYear"));
    ComboBoxRepeatYear->setMaxVisibleItems(10);
    ComboBoxRepeatYear->setItemDelegate(
        new TextRowDelegate(Qt::AlignHCenter | Qt::AlignTop, 0, ComboBoxRepeatYear));
    ComboBoxRepeatYear->hide();

    Memo_Result = new QPlainTextEdit(this);
    Memo_Result->setObjectName(QStringLiteral("Memo_Result"));
    Memo_Result->setReadOnly(true);
    Memo_Result->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_Result->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    Panel_CalcDetail = new DetailCalcPanel(this);
    Panel_CalcDetail->hide();

    resize(kDesignWidth, 438);
    applyModeLayout(CalcMode::RoofSingleOutlet);
}

CalcMode InputPanel::mode() const
{
    for (const CalcModeTraits &m : CalcModes())
        if (modeButton(m.mode)->isChecked())
            return m.mode;
    return CalcModes().front().mode; // unreachable: Qt keeps one of the buttons checked
}

QRadioButton *InputPanel::modeButton(CalcMode mode) const
{
    return RadioButton[IndexOf(mode)];
}

void InputPanel::checkModeButton(CalcMode mode)
{
    modeButton(mode)->setChecked(true);
}

QLineEdit *InputPanel::field(const QString &objectName) const
{
    return findChild<QLineEdit *>(objectName, Qt::FindDirectChildrenOnly);
}

QLineEdit *InputPanel::field(InputField id) const
{
    return field(InputFieldName(id));
}

QPushButton *InputPanel::captionOf(InputField id) const
{
    switch (id) {
    case InputField::RepeatYear:
        return btn_RepeatYear;
    case InputField::StormTime:
        return btn_StormTime;
    case InputField::FlowArea:
        return btn_FlowArea;
    case InputField::RunoffCoefficient:
        return btn_RunoffCoefficient;
    case InputField::HengGuanPoDu:
        return btn_HengGuanPoDu;
    case InputField::PipeNum:
        return btn_CalcAreaNum;
    case InputField::FlowK:
        return btn_FlowK;
    case InputField::XuanDiaoGuanPoDu:
        return btn_XuanDiaoGuanPoDu;
    }
    return nullptr;
}

FieldTexts InputPanel::fieldTexts() const
{
    FieldTexts f;
    for (const InputFieldInfo &info : InputFields())
        f.*info.text = field(QString::fromLatin1(info.objectName))->text();
    return f;
}

void InputPanel::applyModeValues(CalcMode mode)
{
    FieldTexts f = fieldTexts();
    ApplyModeDefaults(mode, f);
    for (const InputFieldInfo &info : InputFields())
        field(QString::fromLatin1(info.objectName))->setText(f.*info.text);
    // By position; a list shorter than that position leaves no selection.
    const int pos = TraitsOf(mode).pipeMaterialPosition - 1;
    const QSignalBlocker block(cbb_Pipe);
    cbb_Pipe->setCurrentIndex(pos < cbb_Pipe->count() ? pos : -1);
}

void InputPanel::applyModeLayout(CalcMode mode)
{
    m_layoutMode = mode;
    const CalcModeTraits &m = TraitsOf(mode);
    btn_StormTime->setText(m.btn_StormTime);
    btn_HengGuanPoDu->setText(m.btn_HengGuanPoDu);
    btn_Pipe->setText(m.btn_Pipe);
    nameFieldsByCaptions();

    // The fields the mode uses are shown first, then the others hidden.
    for (QWidget *w : {static_cast<QWidget *>(btn_Pipe), static_cast<QWidget *>(cbb_Pipe),
                       static_cast<QWidget *>(chk_CalcByInner)})
        w->show();
    for (const InputFieldInfo &f : InputFields())
        if (m.fields.contains(f.id)) {
            captionOf(f.id)->show();
            if (f.id != InputField::RepeatYear)
                field(f.id)->show();
        }
    EditRepeatYear->setVisible(m.fields.contains(InputField::RepeatYear) && !m_repeatYearSelectorShown);
    for (InputField id : kHidingOrder)
        if (!m.fields.contains(id)) {
            captionOf(id)->hide();
            field(id)->hide();
        }
    placeRows();

    // The area below the rows, by the mode's own measure.
    if (m.overSegments) {
        Memo_Result->hide();
        Panel_CalcDetail->show();
        placeBottom(height() - rowsBottom(m) - 8);
    } else {
        Panel_CalcDetail->hide();
        Memo_Result->show();
        placeBottom(height() - rowsBottom(m) - 18);
    }
}

int InputPanel::rowsBottom(const CalcModeTraits &mode) const
{
    int bottom = btn_Pipe->y() + btn_Pipe->height();
    for (InputField id : kLeftColumn)
        if (mode.fields.contains(id))
            bottom = std::max(bottom, captionOf(id)->y() + captionOf(id)->height());
    return bottom;
}

InputPanel::Columns InputPanel::columns() const
{
    const QFontMetrics fm(btn_RepeatYear->font());
    // A caption keeps 2 pixels of padding each side, and one more so that no glyph touches the edge.
    auto need = [&fm](const QStringList &texts) {
        int w = 0;
        for (const QString &t : texts)
            w = std::max(w, fm.horizontalAdvance(t) + 6);
        return w;
    };
    // Every mode's captions, so that changing the mode leaves the minimum as it is.
    QStringList left{btn_RepeatYear->text(), btn_FlowArea->text(), btn_FlowK->text()};
    QStringList right{btn_RunoffCoefficient->text(), btn_CalcAreaNum->text(), btn_XuanDiaoGuanPoDu->text()};
    for (const CalcModeTraits &m : CalcModes()) {
        left << m.btn_HengGuanPoDu << m.btn_Pipe;
        right << m.btn_StormTime;
    }
    Columns c;
    c.caption = std::max(kCaptionW, need(left));
    c.rightCaption = std::max(kCaptionW + kCaptionReach, need(right));
    c.rightField = std::max(kFieldW, chk_CalcByInner->sizeHint().width());
    c.row = std::max(kCaptionH, fm.height() + 6);
    // The material box spans a left field, the gap and a right caption.
    QStyleOptionComboBox opt;
    opt.initFrom(cbb_Pipe);
    opt.rect = QRect(0, 0, 200, c.row);
    const int chrome =
        200 -
        style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, cbb_Pipe).width();
    int material = 0;
    for (int i = 0; i < cbb_Pipe->count(); ++i)
        material = std::max(material, cbb_Pipe->fontMetrics().horizontalAdvance(cbb_Pipe->itemText(i)) + 2);
    c.field = std::max(kFieldW, material + chrome - 2 - c.rightCaption);
    c.modes = 0;
    c.modeHeight = 22;
    for (QRadioButton *r : RadioButton) {
        c.modes += r->sizeHint().width();
        c.modeHeight = std::max(c.modeHeight, r->sizeHint().height());
    }
    c.modes += 3 * 4;
    return c;
}

QSize InputPanel::minimumSizeHint() const
{
    const Columns c = columns();
    // The designed gaps: 8 | caption | 5 | field | 2 | right caption | 5 | right field | 9.
    const int width = std::max(8 + c.caption + 5 + c.field + 2 + c.rightCaption + 5 + c.rightField + 9,
                               2 * kCaptionLeft + c.modes);
    // Five rows and the mode buttons may be taller than drawn; the report keeps its designed height.
    const int taller = 5 * (c.row - kCaptionH) + (c.modeHeight - 22);
    return {std::max(kDesignWidth, width), 438 + taller};
}

QSize InputPanel::sizeHint() const
{
    return minimumSizeHint();
}

// Row r of a column has its top at T + r·d (d = caption height + 6); fields are centred on their
// row. Over the segment table the material pair moves up to row 1, in place of F and ψ. Width
// beyond the minimum widens the left fields.
void InputPanel::placeRows()
{
    const Columns c = columns();
    const int dx = std::max(0, width() - minimumSizeHint().width());
    const int captionH = c.row, fieldH = c.row;
    const int d = captionH + 6;
    const int T = 8 + c.modeHeight + 10;
    const int e = T;
    const int fieldLeft = kCaptionLeft + c.caption + 5;
    const int fieldW = c.field + dx;
    const int rcl = fieldLeft + fieldW + 2; // the right captions may reach into the gap on their left
    const int rightFieldLeft = rcl + c.rightCaption + 5;
    const bool overSegments = m_layoutMode && TraitsOf(*m_layoutMode).overSegments;
    const int pipeRow = overSegments ? 1 : 3;

    btn_RepeatYear->setGeometry(kCaptionLeft, T, c.caption, captionH);
    btn_FlowArea->setGeometry(kCaptionLeft, T + d, c.caption, captionH);
    btn_HengGuanPoDu->setGeometry(kCaptionLeft, T + 2 * d, c.caption, captionH);
    btn_Pipe->setGeometry(kCaptionLeft, T + pipeRow * d, c.caption, captionH);
    btn_FlowK->setGeometry(kCaptionLeft, T + 4 * d, c.caption, captionH);

    EditRepeatYear->setGeometry(fieldLeft, e, fieldW, fieldH);
    EditFlowArea->setGeometry(fieldLeft, e + d, fieldW, fieldH);
    EditHengGuanPoDu->setGeometry(fieldLeft, e + 2 * d, fieldW, fieldH);
    cbb_Pipe->setGeometry(fieldLeft, e + pipeRow * d, rcl + c.rightCaption - fieldLeft, fieldH);
    EditFlowK->setGeometry(fieldLeft, e + 4 * d, fieldW, fieldH);
    ComboBoxRepeatYear->setGeometry(fieldLeft, e, fieldW, fieldH);

    btn_StormTime->setGeometry(rcl, T, c.rightCaption, captionH);
    btn_RunoffCoefficient->setGeometry(rcl, T + d, c.rightCaption, captionH);
    btn_CalcAreaNum->setGeometry(rcl, T + 2 * d, c.rightCaption, captionH);
    btn_XuanDiaoGuanPoDu->setGeometry(rcl, T + 4 * d, c.rightCaption, captionH);

    // Mode buttons: one row at top 8, spread evenly between the margins.
    const int gap = std::max(0, (width() - 2 * kCaptionLeft - (c.modes - 3 * 4)) / 3);
    int x = kCaptionLeft;
    for (QRadioButton *r : RadioButton) {
        r->setGeometry(x, 8, r->sizeHint().width(), c.modeHeight);
        x += r->sizeHint().width() + gap;
    }

    EditStormTime->setGeometry(rightFieldLeft, e, c.rightField, fieldH);
    EditRunoffCoefficient->setGeometry(rightFieldLeft, e + d, c.rightField, fieldH);
    EditPipeNum->setGeometry(rightFieldLeft, e + 2 * d, c.rightField, fieldH);
    const int chkH = chk_CalcByInner->sizeHint().height();
    const int chkTop = overSegments ? btn_Pipe->y() + (captionH - chkH) / 2 : e + 3 * d + (fieldH - chkH) / 2;
    chk_CalcByInner->setGeometry(rightFieldLeft, chkTop, c.rightField, chkH);
    EditXuanDiaoGuanPoDu->setGeometry(rightFieldLeft, e + 4 * d, c.rightField, fieldH);
}

void InputPanel::placeBottom(int h)
{
    h = std::max(0, h);
    const QRect r(kBorder, height() - kBorder - h, width() - 2 * kBorder, h);
    Memo_Result->setGeometry(r);
    Panel_CalcDetail->setGeometry(r);
}

void InputPanel::showRepeatYearSelector(bool show)
{
    m_repeatYearSelectorShown = show;
    ComboBoxRepeatYear->setGeometry(EditRepeatYear->geometry());
    ComboBoxRepeatYear->setVisible(show);
    EditRepeatYear->setVisible(!show);
}

// Resizing keeps the mode's layout; the report (or the segment panel) takes the height below the
// last row.
void InputPanel::resizeEvent(QResizeEvent *e)
{
    QGroupBox::resizeEvent(e);
    if (!m_layoutMode)
        return;
    placeRows();
    const CalcModeTraits &m = TraitsOf(mode());
    placeBottom(height() - (m.overSegments ? 8 : 16) - rowsBottom(m));
}

// Screen readers and messages name a field by the caption beside it, as the mode shows it.
void InputPanel::nameFieldsByCaptions()
{
    for (const InputFieldInfo &f : InputFields()) {
        QString name = captionOf(f.id)->text();
        if (name.endsWith(QStringLiteral("：")))
            name.chop(1);
        field(f.id)->setAccessibleName(name);
    }
}
