/*
 * Shows the given formulas as tickable rows and leaves the act of showing them again to the
 * caller. Each row carries its formula's id, which chosenIds collects from the ticked rows once
 * the dialog is accepted. The same method drives the confirm button, so the button is enabled
 * exactly while at least one row is ticked.
 */
#include "app/formulas/HiddenFormulasDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

HiddenFormulasDialog::HiddenFormulasDialog(const QList<HiddenFormula> &formulas, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HiddenFormulasDialog"));
    setWindowTitle(QStringLiteral("已隐藏的公式"));
    auto *note = new QLabel(formulas.isEmpty() ? QStringLiteral("没有被隐藏的内置公式。")
                                               : QStringLiteral("勾选要重新显示的公式："),
                            this);
    note->setObjectName(QStringLiteral("lbl_HiddenNote"));

    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("list_HiddenFormulas"));
    list->setAccessibleName(QStringLiteral("已隐藏的公式"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("省/直辖市"), QStringLiteral("市/地"), QStringLiteral("公式名称"),
                           QStringLiteral("公式")});
    for (const HiddenFormula &f : formulas) {
        auto *item = new QTreeWidgetItem(list, {f.province, f.city, f.title, f.display});
        // The id is kept as hidden data on column 0, the column that also holds the tick;
        // chosenIds reads both from there.
        item->setData(0, Qt::UserRole, f.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    for (int c = 0; c < list->columnCount(); ++c)
        list->resizeColumnToContents(c);
    // The 40 pixels are added to the total column width, capped at 900: columns of 500 give 540,
    // columns of 1200 give 900.
    list->setMinimumWidth(std::min(900, list->header()->length() + 40));
    // Connected after the rows are filled, because setting data and ticks also emits itemChanged,
    // and updateButton needs btn_Show, which is created further down.
    connect(list, &QTreeWidget::itemChanged, this, &HiddenFormulasDialog::updateButton);

    auto *box = new QDialogButtonBox(this);
    btn_Show = box->addButton(QStringLiteral("重新显示"), QDialogButtonBox::AcceptRole);
    btn_Show->setObjectName(QStringLiteral("btn_Show"));
    btn_Close = box->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    btn_Close->setObjectName(QStringLiteral("btn_Close"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(list);
    layout->addWidget(box);
    // Sets the starting state: no row is ticked yet, so the button begins disabled.
    updateButton();
}

QStringList HiddenFormulasDialog::chosenIds() const
{
    QStringList ids;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem *item = list->topLevelItem(i); item->checkState(0) == Qt::Checked)
            ids << item->data(0, Qt::UserRole).toString();
    return ids;
}

void HiddenFormulasDialog::updateButton()
{
    btn_Show->setEnabled(!chosenIds().isEmpty());
}
