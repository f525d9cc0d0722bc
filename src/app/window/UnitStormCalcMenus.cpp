// The main window's menus: the main menu and the formula display's popup, and the update entry.
#include "app/help/UnitUpdate.h"
#include "app/tools/CurvesWindow.h"
#include "app/tools/DesignTools.h"
#include "app/tools/MultiPeriodDialog.h"
#include "app/tools/PipeCheckDialog.h"
#include "app/window/CataloguePanel.h"
#include "app/window/FormulaFractionWidget.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

// The main menu and the formula display's popup, entries in the designed order. An entry whose
// feature is not built yet stays disabled rather than doing nothing when chosen.
void TFormStormCalc::createMenus()
{
    // Creates an entry disabled; the code that connects a feature enables it. Tag 0 means no tag
    // and leaves the action's data unset. The object name repeats the member's name, so an entry
    // can be found by it.
    auto entry = [this](QMenu *menu, const char *name, const QString &caption, int tag = 0) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (tag)
            a->setData(tag);
        a->setEnabled(false);
        return a;
    };
    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu *fileMenu = menuBar->addMenu(QStringLiteral("文件(&F)"));
    fileMenu->setObjectName(QStringLiteral("menu_File"));
    menu_ShowAreaDefine = entry(fileMenu, "menu_ShowAreaDefine", QStringLiteral("显示适用范围图示"));
    menu_ShowAreaDefine->setEnabled(true);
    menu_ShowAreaDefine->setCheckable(true);
    // Ticked before wireExtraEntries connects the toggled handler, so setting the initial state
    // here runs no handler.
    menu_ShowAreaDefine->setChecked(true);
    fileMenu->addSeparator();
    menu_ExportSheetPdf = entry(fileMenu, "menu_ExportSheetPdf", QStringLiteral("导出计算书(PDF)…"));
    menu_PrintSheet = entry(fileMenu, "menu_PrintSheet", QStringLiteral("打印…"));
    menu_PrintSheet->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    menu_SheetInfo = entry(fileMenu, "menu_SheetInfo", QStringLiteral("计算书信息…"));
    fileMenu->addSeparator();
    Menu_Exit = entry(fileMenu, "Menu_Exit", QStringLiteral("退出"));
    Menu_Exit->setEnabled(true);
    // Leaving through the menu closes the window like its close button does, so closeEvent handles
    // both.
    connect(Menu_Exit, &QAction::triggered, this, &QWidget::close);

    QMenu *editMenu = menuBar->addMenu(QStringLiteral("编辑(&E)"));
    editMenu->setObjectName(QStringLiteral("menu_Edit"));
    // The tags number the picture formats, 1 BMP, 2 JPG and 3 PNG, and must follow the order of
    // the filters in BMP1Click. The popup's three entries below carry the same tags and share that
    // handler.
    BMP2 = entry(editMenu, "BMP2", QStringLiteral("保存公式图片(BMP格式)"), 1);
    mniJPG2 = entry(editMenu, "mniJPG2", QStringLiteral("保存公式图片(JPG格式)"), 2);
    mniPNG2 = entry(editMenu, "mniPNG2", QStringLiteral("保存公式图片(PNG格式)"), 3);
    editMenu->addSeparator();
    // These tags are independent of the picture tags above: the entries are not connected to
    // BMP1Click, so the repeated 1 and 2 do not clash.
    Menu_AddNew = entry(editMenu, "Menu_AddNew", QStringLiteral("添加新公式"), 1);
    menu_modify = entry(editMenu, "menu_modify", QStringLiteral("修改公式"), 2);
    editMenu->addSeparator();
    menu_Del = entry(editMenu, "menu_Del", QStringLiteral("删除公式"));

    QMenu *toolsMenu = menuBar->addMenu(QStringLiteral("工具(&T)"));
    toolsMenu->setObjectName(QStringLiteral("menu_Tools"));
    menu_Curves = entry(toolsMenu, "menu_Curves", QStringLiteral("暴雨强度曲线…"));
    menu_Curves->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    menu_PipeCheck = entry(toolsMenu, "menu_PipeCheck", QStringLiteral("现状管道校核…"));
    menu_MultiPeriod = entry(toolsMenu, "menu_MultiPeriod", QStringLiteral("多重现期对比…"));
    toolsMenu->addSeparator();
    menu_CheckRules = entry(toolsMenu, "menu_CheckRules", QStringLiteral("设计校核规则…"));

    QMenu *helpMenu = menuBar->addMenu(QStringLiteral("帮助(&H)"));
    helpMenu->setObjectName(QStringLiteral("menu_Help"));
    Menu_help1 = entry(helpMenu, "Menu_help1", QStringLiteral("帮助"));
    Menu_Update = entry(helpMenu, "Menu_Update", QStringLiteral("检查更新..."));
    Menu_Update->setEnabled(true);
    connect(Menu_Update, &QAction::triggered, this, [this] { Menu_UpdateClick(); });
    helpMenu->addSeparator();
    Menu_AddQQ = entry(helpMenu, "Menu_AddQQ", QStringLiteral("加QQ讨论群"));
    helpMenu->addSeparator();
    Menu_About = entry(helpMenu, "Menu_About", QStringLiteral("关于"));
    // The window takes ownership of the menu bar, and with it of the menus and entries added
    // above.
    setMenuBar(menuBar);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    BMP1 = entry(PopupMenu1, "BMP1", QStringLiteral("保存公式图片(BMP格式)"), 1);
    JPG1 = entry(PopupMenu1, "JPG1", QStringLiteral("保存公式图片(JPG格式)"), 2);
    PNG1 = entry(PopupMenu1, "PNG1", QStringLiteral("保存公式图片(PNG格式)"), 3);
    PopupMenu1->addSeparator();
    Menu_EditFormula = entry(PopupMenu1, "Menu_EditFormula", QStringLiteral("编辑公式"));
    Menu_DelCurrentFormula = entry(PopupMenu1, "Menu_DelCurrentFormula", QStringLiteral("删除公式"));
    // The panel is used at once, so m_top must have been created before the menus.
    FormulaFractionWidget *panel = m_top->PanelFormula;
    // Without this policy the widget does not emit customContextMenuRequested and the popup would
    // never open. The signal gives the position in the panel's own coordinates, while popup
    // expects screen coordinates, hence the mapping.
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(panel, &QWidget::customContextMenuRequested, this,
            [this, panel](const QPoint &pos) { PopupMenu1->popup(panel->mapToGlobal(pos)); });
    // The wiring comes last because it uses the actions and PopupMenu1 straight away; run earlier
    // it would meet null pointers. The edit menu is handed over as an argument because no member
    // keeps it.
    wireExtraEntries(editMenu);
    WirePipeCheckEntry(*this);
    wireSheetEntries();
    WireMultiPeriodEntry(*this);
    wireDesignChecks();
}

// One check at a time: the entry comes back when the update dialog is gone.
void TFormStormCalc::Menu_UpdateClick()
{
    // Disabled before the dialog is created, so the entry cannot start a second check while the
    // first one is open.
    Menu_Update->setEnabled(false);
    TFormUpdate *dialog = CheckForUpdate(this, MenuUpdateOptions());
    // Waits for the dialog's destruction, not for its closing: a dialog that is merely hidden
    // keeps the entry disabled. The action itself is the connection's context, so if it is
    // destroyed before the dialog, as can happen when the window goes down, the connection goes
    // with it and the handler does not touch a dead action.
    connect(dialog, &QObject::destroyed, Menu_Update, [entry = Menu_Update] { entry->setEnabled(true); });
}
