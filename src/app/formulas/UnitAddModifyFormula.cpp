#include "app/formulas/UnitAddModifyFormula.h"

#include "app/window/AppSettings.h"
#include "app/window/UiFonts.h"
#include "catalogue/OwnFormulaCheck.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "formula/FormulaObject.h"
#include "formula/FormulaStrings.h"
#include "online/FormulaShare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QToolTip>
#include <QVBoxLayout>

namespace
{
constexpr int kWidth = 480;
constexpr int kHeight = 276;      // without the share group
constexpr int kShareHeight = 418; // with it
const QString kBalloonTail = QStringLiteral("数值有误，请检查！");

const QStringList kUnits{QStringLiteral("暴雨强度 q (L/s·ha)"), QStringLiteral("暴雨强度 i (mm/min)"),
                         QStringLiteral("暴雨强度 i (mm/h)")};
const QStringList kStyles{QStringLiteral("样式一"), QStringLiteral("样式二")};
const QStringList kLogs{QStringLiteral("   lg"), QStringLiteral("   ln")};

QLabel *label(QWidget *parent, const QString &text, const QRect &r)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(r);
    return l;
}

QLineEdit *edit(QWidget *parent, const char *name, const QString &caption)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(caption);
    return e;
}

QComboBox *choice(QWidget *parent, const char *name, const QStringList &items, const QString &caption)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setAccessibleName(caption);
    return c;
}

// A box of the fraction: fixed width, text centred, sized to the font.
QLineEdit *fractionBox(QWidget *parent, const char *name, int width, const QFont &font)
{
    QLineEdit *e = edit(parent, name, QString());
    e->setFont(font);
    e->setAlignment(Qt::AlignCenter);
    e->setFixedWidth(width);
    return e;
}

QLabel *fractionLabel(QWidget *parent, const char *name, const QString &text, const QFont &font)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    l->setFont(font);
    l->setTextFormat(Qt::PlainText);
    return l;
}
} // namespace

TFormAddModifyFormula::TFormAddModifyFormula(AppSettings &settings, QWidget *owner)
    : QDialog(owner), m_settings(settings)
{
    // FormCreate
    setObjectName(QStringLiteral("FormAddModifyFormula"));
    setWindowTitle(QStringLiteral("添加"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(SongFont(12));

    label(this, QStringLiteral("省/直辖市："), QRect(12, 15, 72, 18));
    EditProvince = edit(this, "EditProvince", QStringLiteral("省/直辖市"));
    EditProvince->setGeometry(84, 12, 140, 22);
    label(this, QStringLiteral("市/地："), QRect(246, 15, 44, 18));
    EditCity = edit(this, "EditCity", QStringLiteral("市/地"));
    EditCity->setGeometry(290, 12, 140, 22);

    label(this, QStringLiteral("公式类型："), QRect(12, 47, 60, 18));
    ComboBoxType_DanWei = choice(this, "ComboBoxType_DanWei", kUnits, QStringLiteral("公式类型"));
    ComboBoxType_DanWei->setGeometry(72, 44, 150, 22);
    label(this, QStringLiteral("公式样式："), QRect(232, 47, 60, 18));
    ComboBoxType_YangShi = choice(this, "ComboBoxType_YangShi", kStyles, QStringLiteral("公式样式"));
    ComboBoxType_YangShi->setGeometry(292, 44, 70, 22);
    label(this, QStringLiteral("对数："), QRect(372, 47, 36, 18));
    ComboBoxType_DuiShu = choice(this, "ComboBoxType_DuiShu", kLogs, QStringLiteral("对数"));
    ComboBoxType_DuiShu->setGeometry(408, 44, 60, 22);

    buildExpressionPanel();

    Label_CheckValue = new QLabel(this);
    Label_CheckValue->setObjectName(QStringLiteral("Label_CheckValue"));
    Label_CheckValue->setAlignment(Qt::AlignCenter);
    Label_CheckValue->setTextFormat(Qt::PlainText);
    Label_CheckValue->setGeometry(12, 182, 456, 20);

    // Kept with the formula (a comment line above its record) and named in its reports.
    label(this, QStringLiteral("出处："), QRect(12, 211, 44, 18));
    EditFormulaSourth = edit(this, "EditFormulaSourth", QStringLiteral("出处"));
    EditFormulaSourth->setGeometry(56, 208, 412, 22);
    EditFormulaSourth->setToolTip(
        QStringLiteral("公式的出处，如发布的文件、文号或手册；随公式保存，计算书中注明"));

    CheckBoxShare = new QCheckBox(QStringLiteral("分享更健康"), this);
    CheckBoxShare->setObjectName(QStringLiteral("CheckBoxShare"));
    CheckBoxShare->setToolTip(QStringLiteral("分享帮助更多的网友"));
    CheckBoxShare->setGeometry(12, 240, 120, 22);
    ButtonOK = new QPushButton(QStringLiteral("确定"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(296, 236, 80, 28);
    ButtonOK->setDefault(true);
    ButtonCancle = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancle->setObjectName(QStringLiteral("ButtonCancle"));
    ButtonCancle->setGeometry(388, 236, 80, 28);

    buildShareGroup();

    for (QComboBox *c : {ComboBoxType_DanWei, ComboBoxType_YangShi, ComboBoxType_DuiShu})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { ComboBoxType_YangShiChange(); });
    for (QLineEdit *e : {Edit_a1_1, Edit_c_1, Edit_b_1, Edit_n_1})
        connect(e, &QLineEdit::textChanged, this, [this] { updateCheckValue(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancle, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBoxShare, &QCheckBox::clicked, this, [this] { CheckBoxShareClick(); });
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { ButtonAddClick(); });
    connect(ButtonDel, &QPushButton::clicked, this, [this] { ButtonDelClick(); });

    ComboBoxType_YangShiChange();
    applyHeight();
}

// The preview: q= [a1](1+[c]lgP) over (t+[b]) with [n] raised.
void TFormAddModifyFormula::buildExpressionPanel()
{
    auto *panel = new QFrame(this);
    PanelExpression_1 = panel;
    panel->setObjectName(QStringLiteral("PanelExpression_1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(12, 76, 456, 100);
    const QFont big = SongFont(14);
    const QFont small = SongFont(12);
    Label_qi_1 = fractionLabel(panel, "Label_qi_1", QStringLiteral("q="), big);
    Edit_a1_1 = fractionBox(panel, "Edit_a1_1", 64, big);
    Label_LeftBracket_1 = fractionLabel(panel, "Label_LeftBracket_1", QStringLiteral("(1+"), big);
    Edit_c_1 = fractionBox(panel, "Edit_c_1", 64, big);
    Label_LGLN_1 = fractionLabel(panel, "Label_LGLN_1", QStringLiteral("lgP"), big);
    Label_RightBracket_1 = fractionLabel(panel, "Label_RightBracket_1", QStringLiteral(")"), big);
    Edit_b_1 = fractionBox(panel, "Edit_b_1", 48, big);
    Edit_n_1 = fractionBox(panel, "Edit_n_1", 52, small);
    Edit_a1_1->setPlaceholderText(QStringLiteral("167A1"));
    Edit_c_1->setPlaceholderText(QStringLiteral("C"));
    Edit_b_1->setPlaceholderText(QStringLiteral("b"));
    Edit_n_1->setPlaceholderText(QStringLiteral("n"));
    Edit_a1_1->setToolTip(QStringLiteral("167A1"));
    Edit_c_1->setToolTip(QStringLiteral("C"));

    auto *top = new QWidget(panel);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(1);
    for (QWidget *w : {static_cast<QWidget *>(Edit_a1_1), static_cast<QWidget *>(Label_LeftBracket_1),
                       static_cast<QWidget *>(Edit_c_1), static_cast<QWidget *>(Label_LGLN_1),
                       static_cast<QWidget *>(Label_RightBracket_1)})
        topRow->addWidget(w, 0, Qt::AlignVCenter);
    auto *bar = new QFrame(panel);
    bar->setObjectName(QStringLiteral("Bevel_Expression_1"));
    bar->setFrameShape(QFrame::HLine);
    bar->setFrameShadow(QFrame::Plain);
    bar->setLineWidth(1);
    bar->setFixedHeight(3);
    auto *bottom = new QWidget(panel);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->setSpacing(1);
    bottomRow->addStretch(1);
    bottomRow->addWidget(fractionLabel(bottom, "Label_TPlus_1", QStringLiteral("(t+"), big), 0,
                         Qt::AlignBottom);
    bottomRow->addWidget(Edit_b_1, 0, Qt::AlignBottom);
    bottomRow->addWidget(fractionLabel(bottom, "Label_TClose_1", QStringLiteral(")"), big), 0,
                         Qt::AlignBottom);
    bottomRow->addWidget(Edit_n_1, 0, Qt::AlignTop); // the exponent stands raised
    bottomRow->addStretch(1);
    Edit_b_1->setParent(bottom);
    Edit_n_1->setParent(bottom);
    bottom->setFixedHeight(Edit_b_1->sizeHint().height() + Edit_n_1->sizeHint().height() / 2);

    auto *fraction = new QVBoxLayout;
    fraction->setSpacing(2);
    fraction->addWidget(top);
    fraction->addWidget(bar);
    fraction->addWidget(bottom);
    auto *outer = new QHBoxLayout(panel);
    outer->setContentsMargins(8, 4, 8, 4);
    outer->addStretch(1);
    outer->addWidget(Label_qi_1, 0, Qt::AlignVCenter);
    outer->addLayout(fraction);
    outer->addStretch(1);
}

void TFormAddModifyFormula::buildShareGroup()
{
    GroupBox_Share = new QGroupBox(this);
    GroupBox_Share->setObjectName(QStringLiteral("GroupBox_Share"));
    GroupBox_Share->setGeometry(12, 276, 456, 132);
    label(GroupBox_Share, QStringLiteral("留言："), QRect(10, 15, 44, 18));
    EditMemo = edit(GroupBox_Share, "EditMemo", QStringLiteral("留言"));
    EditMemo->setGeometry(56, 12, 390, 22);
    label(GroupBox_Share, QStringLiteral("手机："), QRect(10, 43, 44, 18));
    EditContact = edit(GroupBox_Share, "EditContact", QStringLiteral("手机"));
    EditContact->setGeometry(56, 40, 120, 22);
    EditContact->setMaxLength(20);
    EditContact->setToolTip(QStringLiteral("随公式一起发送的手机号码，可以不填"));
    label(GroupBox_Share, QStringLiteral("附件："), QRect(10, 71, 44, 18));
    ListBoxAboutFiles = new QListWidget(GroupBox_Share);
    ListBoxAboutFiles->setObjectName(QStringLiteral("ListBoxAboutFiles"));
    ListBoxAboutFiles->setAccessibleName(QStringLiteral("附件"));
    ListBoxAboutFiles->setToolTip(QStringLiteral("公式有关的图片、文件等"));
    ListBoxAboutFiles->setGeometry(56, 68, 354, 56);
    ButtonAdd = new QPushButton(QStringLiteral("+"), GroupBox_Share);
    ButtonAdd->setObjectName(QStringLiteral("ButtonAdd"));
    ButtonAdd->setToolTip(QStringLiteral("添加公式相关的文件，如图片、WORD、PDF等"));
    ButtonAdd->setAccessibleName(QStringLiteral("添加附件"));
    ButtonAdd->setGeometry(418, 68, 28, 26);
    ButtonDel = new QPushButton(QStringLiteral("-"), GroupBox_Share);
    ButtonDel->setObjectName(QStringLiteral("ButtonDel"));
    ButtonDel->setToolTip(QStringLiteral("删除列表中选中的文件"));
    ButtonDel->setAccessibleName(QStringLiteral("删除附件"));
    ButtonDel->setGeometry(418, 98, 28, 26);
    GroupBox_Share->hide();
}

int TFormAddModifyFormula::scaled(int designPixels) const
{
    return logicalDpiY() * designPixels / 96;
}

void TFormAddModifyFormula::applyHeight()
{
    setFixedSize(scaled(kWidth), scaled(CheckBoxShare->isChecked() ? kShareHeight : kHeight));
}

void TFormAddModifyFormula::showEvent(QShowEvent *e)
{
    if (!e->spontaneous()) {
        EditMemo->clear();
        ListBoxAboutFiles->clear();
        CheckBoxShare->setChecked(false);
        GroupBox_Share->hide();
        EditContact->setText(m_settings.contactNumber);
        applyHeight();
        if (QWidget *owner = parentWidget())
            move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(e);
}

void TFormAddModifyFormula::PrepareAdd()
{
    setWindowTitle(QStringLiteral("添加"));
    EditProvince->setEnabled(true);
    EditCity->setEnabled(true);
    for (QComboBox *c : {ComboBoxType_DanWei, ComboBoxType_YangShi, ComboBoxType_DuiShu}) {
        const QSignalBlocker block(c);
        c->setCurrentIndex(0);
    }
    PanelExpression_1->show();
    for (QLineEdit *e : {EditProvince, EditCity, Edit_a1_1, Edit_c_1, Edit_b_1, Edit_n_1, EditFormulaSourth})
        e->clear();
    ComboBoxType_YangShiChange();
}

void TFormAddModifyFormula::PrepareModify(const QString &province, const QString &city,
                                          const TFormulaObject &f)
{
    setWindowTitle(QStringLiteral("修改"));
    EditProvince->setEnabled(false);
    EditCity->setEnabled(false);
    EditProvince->setText(province);
    EditCity->setText(city);
    const int t = f.Formula_Type;
    auto preset = [](QComboBox *c, int index) {
        const QSignalBlocker block(c);
        c->setCurrentIndex(index);
    };
    if (t & FormulaType::StyleOne)
        preset(ComboBoxType_YangShi, 0);
    else if (t & FormulaType::StyleTwo)
        preset(ComboBoxType_YangShi, 1);
    const int symbol = t & FormulaType::SymbolMask, unit = t & FormulaType::UnitMask;
    if (symbol == FormulaType::SymbolI && unit == FormulaType::UnitMmMin)
        preset(ComboBoxType_DanWei, 1);
    else if (symbol == FormulaType::SymbolI && unit == FormulaType::UnitMmH)
        preset(ComboBoxType_DanWei, 2);
    else if (symbol == FormulaType::SymbolQ && unit == FormulaType::UnitLsHa)
        preset(ComboBoxType_DanWei, 0);
    if (t & FormulaType::LogLg)
        preset(ComboBoxType_DuiShu, 0);
    else if (t & FormulaType::LogLn)
        preset(ComboBoxType_DuiShu, 1);
    ComboBoxType_YangShiChange();
    Edit_a1_1->setText(f.a1);
    Edit_c_1->setText((t & FormulaType::StyleTwo) ? f.a1c : f.c);
    Edit_b_1->setText(f.b);
    Edit_n_1->setText(f.n);
    // The source the user recorded; a catalogue formula's source does not vouch for new numbers.
    EditFormulaSourth->setText(f.userRecord ? f.A_source : QString());
}

void TFormAddModifyFormula::ComboBoxType_YangShiChange()
{
    const bool styleOne = ComboBoxType_YangShi->currentIndex() == 0;
    Label_LeftBracket_1->setText(styleOne ? QStringLiteral("(1+") : QStringLiteral(" + "));
    Label_RightBracket_1->setText(styleOne ? QStringLiteral(")") : QString());
    if (ComboBoxType_DanWei->currentIndex() == 0) {
        Label_qi_1->setText(QStringLiteral("q="));
        const QString c = styleOne ? QStringLiteral("C") : QStringLiteral("167A1C");
        Edit_a1_1->setPlaceholderText(QStringLiteral("167A1"));
        Edit_a1_1->setToolTip(QStringLiteral("167A1"));
        Edit_c_1->setPlaceholderText(c);
        Edit_c_1->setToolTip(c);
    } else {
        Label_qi_1->setText(QStringLiteral("i="));
        Edit_a1_1->setPlaceholderText(QStringLiteral("A1"));
        Edit_c_1->setPlaceholderText(QStringLiteral("C"));
    }
    Label_LGLN_1->setText(ComboBoxType_DuiShu->currentIndex() == 0 ? QStringLiteral("lgP")
                                                                   : QStringLiteral("lnP"));
    Edit_a1_1->setAccessibleName(Edit_a1_1->placeholderText());
    Edit_c_1->setAccessibleName(Edit_c_1->placeholderText());
    Edit_b_1->setAccessibleName(QStringLiteral("b"));
    Edit_n_1->setAccessibleName(QStringLiteral("n"));
    updateCheckValue();
}

int TFormAddModifyFormula::TypeCode() const
{
    static const int units[] = {17, 34, 50};
    return units[std::clamp(ComboBoxType_DanWei->currentIndex(), 0, 2)] +
           (ComboBoxType_YangShi->currentIndex() == 1 ? 512 : 256) +
           (ComboBoxType_DuiShu->currentIndex() == 1 ? 8192 : 4096);
}

UserFormulaRecord TFormAddModifyFormula::Record() const
{
    const bool styleTwo = ComboBoxType_YangShi->currentIndex() == 1;
    UserFormulaRecord r;
    r.province = EditProvince->text();
    r.city = EditCity->text();
    r.type = TypeCode();
    r.a1 = Edit_a1_1->text();
    (styleTwo ? r.a1c : r.c) = Edit_c_1->text();
    r.b = Edit_b_1->text();
    r.n = Edit_n_1->text();
    return r;
}

void TFormAddModifyFormula::updateCheckValue()
{
    const QString head = QStringLiteral("q(P=2, t=10)");
    for (QLineEdit *e : {Edit_a1_1, Edit_c_1, Edit_b_1, Edit_n_1}) {
        if (!IsPlainNumber(e->text())) {
            Label_CheckValue->setText(head + QStringLiteral("：请在各框中填入数值"));
            return;
        }
    }
    const std::optional<double> q = CheckPointIntensity(Record());
    if (!q || !(*q > 0))
        Label_CheckValue->setText(head + QStringLiteral("：算不出正的暴雨强度，请检查数值"));
    else
        Label_CheckValue->setText(head + QStringLiteral(" = ") + FloatToFixedStr(2, *q) +
                                  QStringLiteral(" L/(s·ha)"));
}

QString TFormAddModifyFormula::boxName(QLineEdit *box) const
{
    if (box == EditProvince)
        return QStringLiteral("[省/直辖市]");
    if (box == EditCity)
        return QStringLiteral("[市/地]");
    if (box == EditContact)
        return QStringLiteral("[手机]");
    return QLatin1Char('[') + box->placeholderText() + QLatin1Char(']');
}

void TFormAddModifyFormula::showBalloon(QLineEdit *box, const QString &text)
{
    m_lastBalloon = text;
    box->setFocus();
    const QRect r(box->mapToGlobal(QPoint(0, 0)), box->size());
    QToolTip::showText(r.center() + QPoint(0, r.height() / 2), text, box, QRect(), 1500);
}

bool TFormAddModifyFormula::CheckFormulaEdit(QLineEdit *box, const QString &name)
{
    if (!box->text().trimmed().isEmpty())
        return true;
    showBalloon(box, QStringLiteral("出错：") + name + kBalloonTail);
    return false;
}

void TFormAddModifyFormula::ButtonOKClick()
{
    m_lastBalloon.clear();
    for (QLineEdit *box : {EditProvince, EditCity, Edit_a1_1, Edit_c_1, Edit_b_1, Edit_n_1})
        if (!CheckFormulaEdit(box, boxName(box)))
            return;
    // Beyond filled boxes: texts the file can hold, numbers, and a positive q at P=2, t=10.
    const OwnFormulaCheck check = CheckOwnFormula(Record());
    if (!check.ok()) {
        QLineEdit *box = Edit_a1_1;
        switch (check.field) {
        case OwnFormulaField::Province:
            box = EditProvince;
            break;
        case OwnFormulaField::City:
            box = EditCity;
            break;
        case OwnFormulaField::Coefficient:
            box = Edit_c_1;
            break;
        case OwnFormulaField::B:
            box = Edit_b_1;
            break;
        case OwnFormulaField::N:
            box = Edit_n_1;
            break;
        case OwnFormulaField::A1:
        case OwnFormulaField::None:
            break;
        }
        showBalloon(box, QStringLiteral("出错：") + (check.problem == OwnFormulaProblem::NotStorable
                                                         ? check.message
                                                         : boxName(box) + kBalloonTail));
        return;
    }
    if (CheckBoxShare->isChecked() && !IsValidContactNumber(EditContact->text().trimmed())) {
        showBalloon(EditContact, QStringLiteral("出错：") + boxName(EditContact) + kBalloonTail);
        return;
    }
    accept();
}

void TFormAddModifyFormula::CheckBoxShareClick()
{
    const bool share = CheckBoxShare->isChecked();
    GroupBox_Share->setVisible(share);
    applyHeight();
    if (!share || m_settings.contactAsked)
        return;
    // The first share: ask once for a number the maker can call back (may be left empty).
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("ContactInput"));
    ask.setWindowTitle(QStringLiteral("分享"));
    ask.setLabelText(QStringLiteral("请输入您的手机号码（可以不填，以后可在“手机”框中修改）："));
    ask.setTextValue(EditContact->text());
    if (ask.exec() != QDialog::Accepted)
        return;
    const QString number = ask.textValue().trimmed();
    EditContact->setText(number);
    if (!IsValidContactNumber(number))
        return; // the check at "确定" points at the box
    m_settings.contactNumber = number;
    m_settings.contactAsked = true;
    try {
        m_settings.saveContactNumber();
    } catch (const RlError &e) {
        QMessageBox::critical(this, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    }
}

void TFormAddModifyFormula::AddAttachments(const QStringList &paths)
{
    for (const QString &path : paths) {
        bool listed = false;
        for (int i = 0; i < ListBoxAboutFiles->count() && !listed; ++i)
            listed = ListBoxAboutFiles->item(i)->data(Qt::UserRole).toString() == path;
        if (listed)
            continue;
        auto *item = new QListWidgetItem(QFileInfo(path).fileName(), ListBoxAboutFiles);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
}

QStringList TFormAddModifyFormula::Attachments() const
{
    QStringList paths;
    for (int i = 0; i < ListBoxAboutFiles->count(); ++i)
        paths << ListBoxAboutFiles->item(i)->data(Qt::UserRole).toString();
    return paths;
}

void TFormAddModifyFormula::ButtonAddClick()
{
    QFileDialog open(this, QString(), QString(), QStringLiteral("暴雨强度公式相关文件(*.*)"));
    open.setObjectName(QStringLiteral("OpenDialog1"));
    open.setFileMode(QFileDialog::ExistingFiles);
    if (open.exec() == QDialog::Accepted)
        AddAttachments(open.selectedFiles());
}

void TFormAddModifyFormula::ButtonDelClick()
{
    QListWidgetItem *item = ListBoxAboutFiles->currentItem();
    if (!item || !item->isSelected())
        return;
    QMessageBox ask(QMessageBox::Question, QStringLiteral("确认"),
                    QStringLiteral("确认删除\"%1\"吗？").arg(item->text()),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    ask.setObjectName(QStringLiteral("ConfirmBox"));
    if (ask.exec() == QMessageBox::Ok)
        delete item;
}
