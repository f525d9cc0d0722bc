/*
 * Fills a form from a LineElevation and a cover, and hands the values back through line() and
 * minCover(), with accept() closing it only once the checked fields hold numbers in range. A
 * faulty field gets the focus and a balloon, and the dialog stays open. The same balloon can also
 * greet the user: pointAt() records a field and a text before the dialog is shown, showEvent()
 * queues the balloon, and changeEvent() repeats it after activation and then forgets the field.
 */
#include "app/segments/LineElevationDialog.h"

#include "common/NumberText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolTip>

namespace
{
// The caption serves only as the accessible name; the visible label is a separate QLabel made in
// the constructor.
QLineEdit *makeField(QWidget *parent, const char *name, const QString &caption, const QString &text)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(caption);
    e->setAlignment(Qt::AlignCenter);
    e->setFixedWidth(110);
    return e;
}
} // namespace

// The start values go in as text, trimmed but not parsed, so a value that is no number still
// appears and can be corrected before accept() tests it.
LineElevationDialog::LineElevationDialog(const LineElevation &line, double minCover, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormLineElevation"));
    setWindowTitle(QStringLiteral("管线标高"));
    edt_StartGround =
        makeField(this, "edt_StartGround", QStringLiteral("起点地面标高"), line.startGround.trimmed());
    edt_StartDepth = makeField(this, "edt_StartDepth", QStringLiteral("起点埋深"), line.startDepth.trimmed());
    edt_MinCover = makeField(this, "edt_MinCover", QStringLiteral("最小覆土"), FormatGeneral(minCover));
    cbb_Connection = new QComboBox(this);
    cbb_Connection->setObjectName(QStringLiteral("cbb_Connection"));
    cbb_Connection->setAccessibleName(QStringLiteral("管道连接方式"));
    // The order matters: index 0 is Crown and index 1 is WaterSurface, both for the preselection
    // below and when line() reads the choice back.
    cbb_Connection->addItems(
        {PipeConnectionName(PipeConnection::Crown), PipeConnectionName(PipeConnection::WaterSurface)});
    cbb_Connection->setCurrentIndex(line.connection == PipeConnection::WaterSurface ? 1 : 0);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 12);
    grid->setVerticalSpacing(8);
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("起点地面标高："), edt_StartGround), 0, 0);
    grid->addWidget(edt_StartGround, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("m"), this), 0, 2);
    grid->addWidget(label(QStringLiteral("起点埋深："), edt_StartDepth), 1, 0);
    grid->addWidget(edt_StartDepth, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("m（地面至管内底）"), this), 1, 2);
    grid->addWidget(label(QStringLiteral("连接方式："), cbb_Connection), 2, 0);
    grid->addWidget(cbb_Connection, 2, 1);
    grid->addWidget(label(QStringLiteral("最小覆土："), edt_MinCover), 3, 0);
    grid->addWidget(edt_MinCover, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("m"), this), 3, 2);
    auto *note =
        new QLabel(QStringLiteral("起点两项留空则不计算标高；有标高时每个管段都需填写下端地面标高。\n"
                                  "水面平接按设计流量的非满流水深计算；下游管底不高于上游管出口管底。\n"
                                  "最小覆土常用取值：车行道下 0.7 m，人行道下 0.6 m（GB 50014-2021\n"
                                  "管顶最小覆土深度）。本程序未核对该条文原文，请按标准正本和当地经验确认。"),
                   this);
    note->setObjectName(QStringLiteral("lbl_MinCoverNote"));
    grid->addWidget(note, 4, 0, 1, 3);
    auto *box = new QDialogButtonBox(this);
    btn_Ok = box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    btn_Ok->setObjectName(QStringLiteral("btn_Ok"));
    btn_Cancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    // OK must run the accept() of this class, which may refuse to close; Cancel leaves without
    // checking anything.
    connect(box, &QDialogButtonBox::accepted, this, &LineElevationDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(box, 5, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

LineElevation LineElevationDialog::line() const
{
    LineElevation l;
    l.startGround = edt_StartGround->text().trimmed();
    l.startDepth = edt_StartDepth->text().trimmed();
    // Every index other than 1 reads as Crown, an empty selection (-1) included.
    l.connection = cbb_Connection->currentIndex() == 1 ? PipeConnection::WaterSurface : PipeConnection::Crown;
    return l;
}

double LineElevationDialog::minCover() const
{
    // The outcome of the parse is not tested, so v needs a value beforehand. After a successful
    // accept() the text has already parsed as a number from 0 to 10.
    double v = MinCoverUnderRoad;
    ParseNumber(edt_MinCover->text(), &v);
    return v;
}

void LineElevationDialog::balloon(QLineEdit *field, const QString &text)
{
    m_lastBalloon = text;
    field->setFocus();
    // The balloon hangs from the middle of the field's lower edge (x = 55 for the fixed width of
    // 110) and stays for up to 5000 ms.
    QToolTip::showText(field->mapToGlobal(QPoint(field->width() / 2, field->height())), text, field, QRect(),
                       5000);
}

// Only records the target, so it has to be called before the dialog is shown; showEvent() does the
// focusing.
void LineElevationDialog::pointAt(LineElevationField field, const QString &text)
{
    m_pointAt = field == LineElevationField::StartGround ? edt_StartGround : edt_StartDepth;
    m_lastBalloon = text;
}

void LineElevationDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_pointAt)
        return;
    m_pointAt->setFocus();
    // The zero timer lets the show event finish first, so the balloon is placed once control is
    // back in the event loop.
    QTimer::singleShot(0, this, [this] { showPointedBalloon(); });
}

void LineElevationDialog::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // The activation and the focus it brings hide a tooltip shown before: shown again after.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && m_pointAt) {
        // The field is forgotten only after the balloon, which still needs it. Later activations
        // then show nothing.
        QTimer::singleShot(0, this, [this] {
            showPointedBalloon();
            m_pointAt = nullptr;
        });
    }
}

void LineElevationDialog::showPointedBalloon()
{
    // The call comes from a timer, and by then the dialog may have been hidden or the field
    // already forgotten.
    if (m_pointAt && isVisible())
        balloon(m_pointAt, m_lastBalloon);
}

void LineElevationDialog::accept()
{
    // Cleared first, so that after a successful check lastBalloonText() is empty rather than left
    // from an earlier attempt.
    m_lastBalloon.clear();
    // One filled start field makes both required: with ground "12.5" and a blank depth, both
    // entries below are checked. With both blank, only the cover is.
    const bool ground = !edt_StartGround->text().trimmed().isEmpty();
    const bool depth = !edt_StartDepth->text().trimmed().isEmpty();
    struct Check {
        QLineEdit *edit;
        QString name;
        bool needed;
        double low, high;
    };
    // Both start fields or neither; a depth below the ground; a cover the code could ask for.
    const Check checks[] = {
        {edt_StartGround, QStringLiteral("[起点地面标高]"), ground || depth, -1e4, 1e4},
        {edt_StartDepth, QStringLiteral("[起点埋深]"), ground || depth, 0, 1e3},
        {edt_MinCover, QStringLiteral("[最小覆土]"), true, 0, 10},
    };
    // Stops at the first fault, so one balloon shows at a time. Fields that passed before it have
    // already been rewritten.
    for (const Check &c : checks) {
        if (!c.needed)
            continue;
        double v = 0;
        // Both bounds are allowed: a depth of 0 and a cover of 10 pass, while a cover of 10.5 is
        // refused.
        if (!ParseNumber(c.edit->text(), &v) || v < c.low || v > c.high) {
            balloon(c.edit, QStringLiteral("出错：") + c.name + QStringLiteral("数值有误，请检查！"));
            return;
        }
        // The number goes back in general form, so line() returns normalised text.
        c.edit->setText(FormatGeneral(v));
    }
    QDialog::accept();
}
