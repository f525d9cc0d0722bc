/*
 * Shows the sheet's title block as a form of line edits and gives the edited texts back. The
 * constructor fills the edits from the CalcSheetInfo it receives, and info() builds a new one from
 * their current contents. Nothing is stored here: the passed-in value stays unchanged, so whoever
 * opens the dialog has to read info() and keep the result.
 */
#include "app/tools/SheetInfoDialog.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SheetInfoDialog::SheetInfoDialog(const CalcSheetInfo &info, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SheetInfoDialog"));
    setWindowTitle(QStringLiteral("计算书信息"));
    auto *form = new QFormLayout;
    // The edits get the dialog as parent at once, because the form layout has no parent widget
    // until it is added to the outer layout below.
    auto field = [this, form](const char *name, const QString &caption, const QString &text) {
        auto *edit = new QLineEdit(text, this);
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(caption);
        edit->setMinimumWidth(320);
        form->addRow(caption + QStringLiteral("："), edit);
        return edit;
    };
    edt_SheetProject = field("edt_SheetProject", QStringLiteral("工程名称"), info.project);
    edt_SheetDesigner = field("edt_SheetDesigner", QStringLiteral("设计"), info.designer);
    edt_SheetChecker = field("edt_SheetChecker", QStringLiteral("校对"), info.checker);
    edt_SheetDate = field("edt_SheetDate", QStringLiteral("日期"), info.date);
    edt_SheetDate->setPlaceholderText(
        QStringLiteral("留空则为出图当天（%1）").arg(QDate::currentDate().toString(Qt::ISODate)));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

CalcSheetInfo SheetInfoDialog::info() const
{
    // Filled by position, so the order must follow CalcSheetInfo's members. A date of spaces only
    // comes back empty and counts as left blank.
    return {edt_SheetProject->text().trimmed(), edt_SheetDesigner->text().trimmed(),
            edt_SheetChecker->text().trimmed(), edt_SheetDate->text().trimmed()};
}
