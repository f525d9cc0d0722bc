#include "app/help/UnitAbout.h"

#include "BuildSettings.h"
#include "app/window/ShellOpen.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
QLabel *centredLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    l->setTextFormat(Qt::PlainText);
    return l;
}
} // namespace

TFormAbout::TFormAbout(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("关于"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *lines = new QVBoxLayout(group);
    lines->setSpacing(6);
    QLabel *title = centredLabel(group, "Label_Title");
    title->setText(QStringLiteral("澄川汛算通"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    Label_Version = centredLabel(group, "Label_Version");
    Label_FormulaNum = centredLabel(group, "Label_FormulaNum");
    Label_LastUpdateDate = centredLabel(group, "Label_LastUpdateDate");
    LinkLabel1 = centredLabel(group, "LinkLabel1");
    LinkLabel1->setTextFormat(Qt::RichText);
    LinkLabel1->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    LinkLabel1->setOpenExternalLinks(false);
    const QString site = QStringLiteral(RAINLEDGER_SITE_NAME);
    const QString target = QStringLiteral(RAINLEDGER_MAKER_URL);
    LinkLabel1->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                            .arg(target.toHtmlEscaped(), (site.isEmpty() ? target : site).toHtmlEscaped()));
    LinkLabel1->setAccessibleName(site);
    LinkLabel1->setVisible(!target.isEmpty());
    connect(LinkLabel1, &QLabel::linkActivated, this, &TFormAbout::LinkLabel1LinkClick);
    for (QLabel *l : {title, Label_Version, Label_FormulaNum, Label_LastUpdateDate, LinkLabel1})
        lines->addWidget(l);
    layout->addWidget(group);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setAccessibleName(QStringLiteral("确定"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormAbout::SetInfo(const QString &version, const QString &formulaCount, const QString &updateDate)
{
    Label_Version->setText(QStringLiteral("版本：Ver%1").arg(version));
    Label_FormulaNum->setText(QStringLiteral("公式总数：%1").arg(formulaCount));
    Label_LastUpdateDate->setText(QStringLiteral("最后更新：%1").arg(updateDate));
}

void TFormAbout::LinkLabel1LinkClick(const QString &link)
{
    OpenWithShell(QUrl(link));
}
