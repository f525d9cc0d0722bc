// The main window's own-formula entries, wired to the controller that carries them out: add and
// modify (the buttons and menu entries by their tag), delete, import and export.
#include "app/formulas/OwnFormulaController.h"
#include "app/window/CataloguePanel.h"
#include "app/window/UnitStormCalc.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

void TFormStormCalc::setupOwnFormulaCommands()
{
    CataloguePanel *top = m_top;
    OwnFormulaController *own = m_ownFormulas;
    top->buttonAdd->setEnabled(true);
    Menu_AddNew->setEnabled(true);
    for (QPushButton *b : {top->buttonAdd, top->ButtonModify})
        connect(b, &QPushButton::clicked, own, [own, b] { own->buttonAddClick(b->property("tag").toInt()); });
    for (QAction *a : {Menu_AddNew, menu_modify})
        connect(a, &QAction::triggered, own, [own, a] { own->buttonAddClick(a->data().toInt()); });
    connect(Menu_EditFormula, &QAction::triggered, own, [own] { own->buttonAddClick(2); });
    for (QAction *a : {menu_Del, Menu_DelCurrentFormula})
        connect(a, &QAction::triggered, own, [own] { own->Menu_DelCurrentFormulaClick(); });

    if (QMenu *edit = findChild<QMenu *>(QStringLiteral("menu_Edit"))) {
        edit->addSeparator();
        Menu_ImportFormulas = edit->addAction(QStringLiteral("导入公式…"));
        Menu_ImportFormulas->setObjectName(QStringLiteral("Menu_ImportFormulas"));
        Menu_ExportFormulas = edit->addAction(QStringLiteral("导出自定义公式…"));
        Menu_ExportFormulas->setObjectName(QStringLiteral("Menu_ExportFormulas"));
        connect(Menu_ImportFormulas, &QAction::triggered, own, [own] { own->chooseImportFile(); });
        connect(Menu_ExportFormulas, &QAction::triggered, own, [own] { own->chooseExportFile(); });
        QAction *hidden = edit->addAction(QStringLiteral("已隐藏的公式…"));
        hidden->setObjectName(QStringLiteral("Menu_HiddenFormulas"));
        connect(hidden, &QAction::triggered, own, [own] { own->showHiddenFormulas(); });
    }
    own->enableFormulaCommands(false); // until a city with formulas is selected
}
