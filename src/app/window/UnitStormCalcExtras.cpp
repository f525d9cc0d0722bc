// The main window's formula picture, area picture, help and About entries.
#include "BuildSettings.h"
#include "app/help/UnitAbout.h"
#include "app/help/UnitAreaDefine.h"
#include "app/segments/DetailCalcController.h"
#include "app/window/CataloguePanel.h"
#include "app/window/FormulaFractionWidget.h"
#include "app/window/InputPanel.h"
#include "app/window/ShellOpen.h"
#include "app/window/UnitStormCalc.h"
#include "common/ProgramFolders.h"
#include "formula/FormulaPicture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>

namespace
{
// The order is fixed by the menu tags: BMP1Click preselects entry tag - 1, so tag 2 starts on the
// JPG filter. The texts hold Chinese characters and are decoded as UTF-8 where they are used.
const char *const kPictureFilters[] = {"位图文件 (*.bmp)", "JPG文件 (*.jpg)", "PNG文件 (*.png)"};

// Takes the text between the last pair of brackets, so "JPG文件 (*.jpg)" gives "*.jpg". Without such
// a pair the result is empty, and BMP1Click then keeps the chosen name as it is.
QString maskOfFilter(const QString &filter)
{
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    return open >= 0 && close > open ? filter.mid(open + 1, close - open - 1).trimmed() : QString();
}

} // namespace

void TFormStormCalc::wireExtraEntries(QMenu *editMenu)
{
    // The tag is read from the action's data when it is triggered, so the six actions must already
    // exist and carry the tags 1 to 3 that createMenus gave them.
    for (QAction *a : {BMP1, JPG1, PNG1, BMP2, mniJPG2, mniPNG2}) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this, a] { BMP1Click(a->data().toInt()); });
    }
    auto copyEntry = [this](QMenu *menu, QAction *after, const char *name) {
        auto *a = new QAction(QStringLiteral("复制公式图片"), menu);
        a->setObjectName(QLatin1String(name));
        const QList<QAction *> actions = menu->actions();
        // The position just behind the given action. When that action is the menu's last one there
        // is no follower, and the null passed to insertAction appends the entry instead.
        const qsizetype at = actions.indexOf(after) + 1;
        menu->insertAction(at < actions.size() ? actions.at(at) : nullptr, a);
        connect(a, &QAction::triggered, this, [this] { CopyFormulaPicture(); });
        return a;
    };
    mniCopyPicture2 = copyEntry(editMenu, mniPNG2, "mniCopyPicture2");
    CopyPicture1 = copyEntry(PopupMenu1, PNG1, "CopyPicture1");

    // triggered comes from the user's choice, while toggled also follows setChecked. On a click
    // toggled arrives first, so when the entry is unticked the picture window is already gone and
    // m_area is null by the time menu_ShowAreaDefineClick runs.
    connect(menu_ShowAreaDefine, &QAction::triggered, this, [this] { menu_ShowAreaDefineClick(); });
    // Unticked by the restored settings too: a picture shown for the first city at the start
    // must not stay on screen.
    connect(menu_ShowAreaDefine, &QAction::toggled, this, [this](bool on) {
        if (!on && m_area) {
            delete m_area;
            m_area = nullptr;
        }
    });
    Menu_help1->setEnabled(true);
    connect(Menu_help1, &QAction::triggered, this, [this] { Menu_help1Click(); });
    // A build with an empty community address leaves the entry disabled.
    Menu_AddQQ->setEnabled(!QStringLiteral(RAINLEDGER_COMMUNITY_URL).isEmpty());
    connect(Menu_AddQQ, &QAction::triggered, this, [this] { Menu_AddQQClick(); });
    Menu_About->setEnabled(true);
    connect(Menu_About, &QAction::triggered, this, [this] { Menu_AboutClick(); });
}

// Returns a reference into m_lastRun, so a later run of the same mode shows through it. Mode
// numbers start at 1 and slots at 0. A mode that has not run yet gets a shared empty result, which
// keeps the reference valid.
const CalcResult &TFormStormCalc::LastRun() const
{
    static const CalcResult none;
    const std::optional<ModeRun> &last = m_lastRun[size_t(TraitsOf(m_input->mode()).number - 1)];
    return last ? last->result : none;
}

// Decides whether a stored result may stand for a new calculation. Everything the run depended on
// is compared, including the check limits and the lines of the user formulas, so an edited own
// formula invalidates the result even when no field changed. The pointer refers to the slot in
// m_lastRun and must not be kept across another run.
const CalcResult *TFormStormCalc::lastRunFor(const CalcRequest &now) const
{
    const std::optional<ModeRun> &last = m_lastRun[size_t(TraitsOf(now.mode).number - 1)];
    if (!last || now.Bool_Loading)
        return nullptr;
    const CalcRequest &then = last->request;
    // An automatic city shows in formulaIndex the formula its run chose, not a choice.
    if (then.mode != now.mode || then.province != now.province || then.city != now.city ||
        then.isAuto != now.isAuto || (!now.isAuto && then.formulaIndex != now.formulaIndex) ||
        then.pipeMaterial != now.pipeMaterial || then.chk_CalcByInner != now.chk_CalcByInner ||
        !(then.checkSettings == now.checkSettings) || last->userLines != m_engine.UserFormulaLines())
        return nullptr;
    // The entries are compared as texts, not as numbers: "1" and "1.0" count as different inputs
    // and lead to a new calculation.
    for (const InputFieldInfo &f : InputFields())
        if (then.fields.*f.text != now.fields.*f.text)
            return nullptr;
    return &last->result;
}

// ---- formula picture ----

void TFormStormCalc::BMP1Click(int tag)
{
    const TAllData &d = m_allData;
    // Province and city come from the record of the last calculation, the formula title from the
    // panel as it is now.
    const QString proposed = ProposedPictureName(d.Province, d.City, TopGroup()->formulaTitle(), tag);
    std::optional<PictureSaveChoice> choice;
    if (pictureFileChooser) {
        choice = pictureFileChooser(proposed, tag);
    } else {
        QFileDialog dialog(this, QStringLiteral("保存公式图片"));
        dialog.setObjectName(QStringLiteral("FileSaveDialog1"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList filters;
        for (const char *f : kPictureFilters)
            filters << QString::fromUtf8(f);
        dialog.setNameFilters(filters);
        // Tag 3 selects the PNG filter at index 2. A tag outside 1 to 3 falls back to the first
        // filter, BMP.
        dialog.selectNameFilter(filters.value(tag - 1, filters.first()));
        dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        dialog.selectFile(proposed);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            choice =
                PictureSaveChoice{dialog.selectedFiles().first(), maskOfFilter(dialog.selectedNameFilter())};
    }
    if (!choice || choice->fileName.trimmed().isEmpty())
        return;
    // The file type selected when the dialog closed decides the extension, not the menu entry that
    // opened it: choosing the BMP entry and then the PNG filter passes "*.png" here.
    const QString fileName =
        choice->mask.isEmpty() ? choice->fileName : ApplyPictureExtension(choice->fileName, choice->mask);
    // The dialog asked about the name typed; a changed extension may name another existing file.
    if (fileName != choice->fileName && QFileInfo::exists(fileName)) {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("提示"),
                        QStringLiteral("文件%1已存在，要替换它吗？").arg(QDir::toNativeSeparators(fileName)),
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        ask.setObjectName(QStringLiteral("ReplaceBox"));
        if (ask.exec() != QMessageBox::Ok)
            return;
    }
    // The file is opened only after a successful save. A failed one has already shown its error
    // box in SaveFormulaPicture.
    if (SaveFormulaPicture(fileName))
        OpenWithShell(QUrl::fromLocalFile(fileName));
}

QImage TFormStormCalc::FormulaPicture() const
{
    const FractionTexts t = TopGroup()->PanelFormula->texts();
    // Any screen ratio above 1.0 draws at double size, so 1.25 and 2.0 both give scale 2.
    // SaveFormulaPicture applies the same rule, which keeps the copied and the saved picture
    // alike.
    return DrawFormulaPicture({t.symbol, t.numerator, t.base, t.exponent, t.unit},
                              devicePixelRatioF() > 1.0 ? 2 : 1);
}

bool TFormStormCalc::SaveFormulaPicture(const QString &fileName)
{
    const FractionTexts t = TopGroup()->PanelFormula->texts();
    QString error;
    // The leading :: selects the free function. Inside the class the plain name finds the member
    // of the same name, which hides it.
    if (!::SaveFormulaPicture({t.symbol, t.numerator, t.base, t.exponent, t.unit}, fileName,
                              devicePixelRatioF() > 1.0 ? 2 : 1, &error)) {
        showErrorBox(QStringLiteral("出错：") + error);
        return false;
    }
    return true;
}

void TFormStormCalc::CopyFormulaPicture()
{
    QApplication::clipboard()->setImage(FormulaPicture());
}

// ---- area picture ----

bool TFormStormCalc::ShowAreaPicture(const QString &province, const QString &city)
{
    if (!m_area)
        m_area = new TFormAreaDefine(this);
    QStringList folders;
    // The folder names are joined without a separator, so each must already end in one.
    for (const QString &f : ProgramDataFolders(ExePath))
        folders << f + QStringLiteral("res/");
    const QString file = FindAreaPicture(folders, province, city);
    if (!file.isEmpty() && m_area->LoadAreaPicture(file))
        return true;
    // With no picture for this city, or one that fails to load, the window is hidden so that the
    // previous city's picture does not stay up. It is kept for the next call.
    m_area->hide();
    return false;
}

void TFormStormCalc::menu_ShowAreaDefineClick()
{
    if (!isVisible())
        return;
    // A checkable action changes its state before it emits triggered, so this is the state after
    // the click.
    if (menu_ShowAreaDefine->isChecked()) {
        const CatalogueSelection &selected = TopGroup()->selection();
        ShowAreaPicture(selected.province, selected.city);
    } else if (m_area) {
        delete m_area;
        m_area = nullptr;
    }
}

// ---- a segment data file from the command line ----

void TFormStormCalc::OpenSegmentFile(const QString &path)
{
    // The detailed mode is set up before the file is loaded into its table. A relative path is
    // resolved against the current directory.
    m_input->checkModeButton(CalcMode::OutdoorDetailed);
    RadioButton1Click(CalcMode::OutdoorDetailed);
    m_detail->LoadDetailFile(QFileInfo(path).absoluteFilePath());
}

// ---- help and About ----

void TFormStormCalc::Menu_help1Click()
{
    const QString path = FindManual(ManualFolders(ExePath));
    // The box below appears only when a manual was found but could not be opened. With no manual
    // the command ends silently.
    if (path.isEmpty() || OpenWithShell(QUrl::fromLocalFile(path)))
        return;
    QMessageBox box(
        QMessageBox::Information, QStringLiteral("提示"),
        QStringLiteral("没有找到打开PDF文件的程序。软件说明书在：\n%1").arg(QDir::toNativeSeparators(path)),
        QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("ManualBox"));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

void TFormStormCalc::Menu_AddQQClick()
{
    const QString link = QStringLiteral(RAINLEDGER_COMMUNITY_URL);
    if (!OpenWithShell(QUrl(link))) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("提示"),
                        QStringLiteral("没有找到打开链接的浏览器。讨论群地址：\n%1").arg(link),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("LinkBox"));
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
        box.exec();
    }
}

void TFormStormCalc::Menu_AboutClick()
{
    // Without a catalogue the box still opens, with the formula count and the update date left
    // empty.
    const FormulaCatalogue *db = m_engine.Catalogue();
    ShowAbout(ProgramVersion(), db ? db->FormulaCount() : QString(), db ? db->DataUpdateDate() : QString());
}

void TFormStormCalc::ShowAbout(const QString &version, const QString &formulaCount, const QString &updateDate)
{
    if (!m_about)
        m_about = new TFormAbout(this);
    // The box is created once and reused, so its texts are set anew before each showing.
    m_about->SetInfo(version, formulaCount, updateDate);
    m_about->exec();
}
