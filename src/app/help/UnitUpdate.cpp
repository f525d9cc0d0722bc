#include "app/help/UnitUpdate.h"

#include "BuildSettings.h"
#include "app/window/UnitStormCalc.h"
#include "common/Error.h"
#include "common/ProgramFolders.h"
#include "online/PackageSignature.h"
#include "online/UpdateCheck.h"
#include "online/UpdateClient.h"
#include "online/UpdateInstaller.h"
#include "online/UpdateManifest.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <limits>

namespace
{
constexpr int kInstallUnits = 1000000; // 450000 unpack, 450000 remove, 100000 finish
} // namespace

UpdateOptions UpdateOptions::FromBuildSettings()
{
    UpdateOptions o;
    o.checkUrl = QStringLiteral(RAINLEDGER_UPDATE_URL);
    o.publicKey = QStringLiteral(RAINLEDGER_UPDATE_PUBKEY);
    o.makerUrl = QStringLiteral(RAINLEDGER_MAKER_URL);
    return o;
}

UpdateOptions &MenuUpdateOptions()
{
    static UpdateOptions options = UpdateOptions::FromBuildSettings();
    return options;
}

TFormUpdate::TFormUpdate(const UpdateOptions &options, QWidget *parent)
    : QDialog(parent), m_options(options), m_client(new UpdateClient(this))
{
    setObjectName(QStringLiteral("FormUpdate"));
    setWindowTitle(QStringLiteral("自动升级"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    if (m_options.programFolder.isEmpty())
        m_options.programFolder = QCoreApplication::applicationDirPath();
    if (!m_options.programFolder.endsWith(QLatin1Char('/')))
        m_options.programFolder += QLatin1Char('/');
    if (m_options.programFile.isEmpty())
        m_options.programFile = QCoreApplication::applicationFilePath();
    m_installed = m_options.copy == UpdateOptions::Copy::Installed ||
                  (m_options.copy == UpdateOptions::Copy::Detect && IsInstalledCopy(m_options.programFolder));

    GroupBox1 = new QGroupBox(QStringLiteral("更新内容"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Memo_WhatNew = new QPlainTextEdit(GroupBox1);
    Memo_WhatNew->setObjectName(QStringLiteral("Memo_WhatNew"));
    Memo_WhatNew->setAccessibleName(QStringLiteral("更新内容"));
    Memo_WhatNew->setReadOnly(true);
    Memo_WhatNew->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_WhatNew->setPlainText(QStringLiteral("已经是最新版本"));
    QPalette pal = Memo_WhatNew->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::Text, pal.color(QPalette::ToolTipText));
    Memo_WhatNew->setPalette(pal);
    auto *groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(Memo_WhatNew);

    Label_Installed = new QLabel(QStringLiteral("这份程序由系统的软件包管理器安装和更新，不能自行升级。请用软"
                                                "件包管理器升级，或到下载页面下载新版本。"),
                                 this);
    Label_Installed->setObjectName(QStringLiteral("Label_Installed"));
    Label_Installed->setWordWrap(true);
    Label_Installed->setVisible(m_installed);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("升级进度"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(!m_installed); // an installed copy downloads nothing

    Button_OK = new QPushButton(m_installed ? QStringLiteral("下载页面") : QStringLiteral("升级"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setAccessibleName(Button_OK->text());
    Button_OK->setDefault(true);
    Button_OK->setAutoDefault(true);
    Button_Cancle = new QPushButton(QStringLiteral("取消"), this);
    Button_Cancle->setObjectName(QStringLiteral("Button_Cancle"));
    Button_Cancle->setAccessibleName(Button_Cancle->text());
    Button_Cancle->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancle);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addWidget(Label_Installed);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    setFixedSize(420, m_installed ? 310 : 290);

    connect(Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
    connect(Button_Cancle, &QPushButton::clicked, this, [this] { Button_CancleClick(); });
    connect(m_client, &UpdateClient::workBegin, this, [this](qint64 n) { IdHTTP1WorkBegin(n); });
    connect(m_client, &UpdateClient::work, this, [this](qint64 n) { IdHTTP1Work(n); });
    connect(m_client, &UpdateClient::finished, this, [this] {
        switch (m_stage) {
        case Stage::Check:
            onCheckDone();
            break;
        case Stage::Manifest:
            onManifestDone();
            break;
        case Stage::Package:
            onPackageDone();
            break;
        default:
            break;
        }
    });
}

TFormUpdate::~TFormUpdate() = default;

void TFormUpdate::errorBox(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), QStringLiteral("出错：") + message,
                    QMessageBox::Ok, isVisible() ? this : parentWidget());
    box.setObjectName(QStringLiteral("UpdateErrorBox"));
    box.exec();
}

void TFormUpdate::infoBox(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok,
                    isVisible() ? this : parentWidget());
    box.setObjectName(QStringLiteral("UpdateInfoBox"));
    box.exec();
}

void TFormUpdate::FormCreate()
{
    m_show = true;
    Bool_UserAbort = false;
    m_stage = Stage::Check;
    m_client->get(m_options.checkUrl);
}

void TFormUpdate::onCheckDone()
{
    m_stage = Stage::Idle;
    ProgressBar1->setValue(0);
    if (m_client->aborted()) {
        m_show = false;
        Q_EMIT checkFinished(false);
        return;
    }
    try {
        if (!m_client->ok())
            throw RlError(m_client->errorText());
        const UpdateInfo info = ParseUpdateReply(m_client->body());
        ini_DownZipURL = info.packageUrl;
        m_announcedVersion = info.version;
        if (IsNewerVersion(info.version, TFormStormCalc::ProgramVersion())) {
            Memo_WhatNew->setPlainText(info.news.join(QLatin1Char('\n')));
        } else {
            m_show = false;
            infoBox(QStringLiteral("已经是最新版本了"));
        }
    } catch (const RlError &e) {
        m_show = false;
        errorBox(e.message());
    }
    Q_EMIT checkFinished(m_show);
}

void TFormUpdate::IdHTTP1WorkBegin(qint64 expected)
{
    if (m_stage == Stage::Manifest)
        return;
    const qint64 top =
        qMin<qint64>(qMax<qint64>(expected, 0) + kInstallUnits, std::numeric_limits<int>::max());
    ProgressBar1->setRange(0, int(top));
    ProgressBar1->setValue(0);
}

void TFormUpdate::IdHTTP1Work(qint64 count)
{
    if (m_stage == Stage::Manifest)
        return;
    ProgressBar1->setValue(int(qMin<qint64>(count, ProgressBar1->maximum())));
}

void TFormUpdate::advance(int amount)
{
    ProgressBar1->setValue(qMin(ProgressBar1->value() + amount, ProgressBar1->maximum()));
}

void TFormUpdate::Button_OKClick()
{
    if (m_installed) {
        QDesktopServices::openUrl(QUrl(m_options.makerUrl));
        accept();
        return;
    }
    infoBox(QStringLiteral("防护软件可能影响自动升级\r\n如不能正常升级，请关闭防护软件或直接到网站下载"));
    if (Bool_UserAbort)
        return;
    Button_OK->setEnabled(false);
    try {
        // A build without the publisher's key installs nothing, so it downloads nothing either.
        ParsePublicKey(m_options.publicKey);
        UpdateRequestUrl(ini_DownZipURL);
    } catch (const RlError &e) {
        errorBox(e.message());
        Q_EMIT installFailed(e.message());
        return;
    }
    // The signed manifest comes first: it says which package to accept, and how large it is.
    m_stage = Stage::Manifest;
    m_client->get(UpdateManifestUrl(ini_DownZipURL), nullptr, MaxUpdateManifestSize);
}

void TFormUpdate::onManifestDone()
{
    m_stage = Stage::Idle;
    if (Bool_UserAbort || m_client->aborted())
        return;
    try {
        if (!m_client->ok())
            throw RlError(
                PackageRefusedMessage(QStringLiteral("无法取得更新清单：%1").arg(m_client->errorText())));
        m_manifest = ReadUpdateManifest(m_client->body(), m_options.publicKey);
        CheckUpdateManifest(m_manifest, m_announcedVersion, TFormStormCalc::ProgramVersion(), ini_DownZipURL,
                            m_options.maxPackageSize);
    } catch (const RlError &e) {
        errorBox(e.message());
        Q_EMIT installFailed(e.message());
        return;
    }
    const UpdatePlace place{m_options.programFolder, m_options.programFile};
    const QString folder = place.updateFolder();
    m_createdUpdateFolder = !QFileInfo::exists(folder);
    m_package.setFileName(place.packagePath());
    if (!QDir().mkpath(folder) || !m_package.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString message =
            QStringLiteral("无法写入文件：%1（%2）")
                .arg(QDir::toNativeSeparators(place.packagePath()), m_package.errorString());
        errorBox(message);
        Q_EMIT installFailed(message);
        return;
    }
    m_stage = Stage::Package;
    m_client->get(ini_DownZipURL, &m_package, m_manifest.size);
}

void TFormUpdate::onPackageDone()
{
    m_stage = Stage::Idle;
    m_package.close();
    if (Bool_UserAbort || m_client->aborted())
        return; // cancelled: the partial package stays and is overwritten by the next download
    QByteArray package;
    QStringList lines;
    try {
        if (m_client->tooLong())
            throw RlError(PackageRefusedMessage(
                QStringLiteral("服务器发送的更新包超过更新清单写的 %1 字节").arg(m_manifest.size)));
        if (!m_client->ok()) {
            errorBox(m_client->errorText());
            Q_EMIT installFailed(m_client->errorText());
            return;
        }
        // The bar ends exactly full whatever size the server announced.
        const qint64 received = m_client->received();
        ProgressBar1->setRange(0,
                               int(qMin<qint64>(received + kInstallUnits, std::numeric_limits<int>::max())));
        ProgressBar1->setValue(int(qMin<qint64>(received, ProgressBar1->maximum())));
        QFile f(m_package.fileName());
        if (!f.open(QIODevice::ReadOnly))
            throw RlError(QStringLiteral("无法读取文件：%1（%2）")
                              .arg(QDir::toNativeSeparators(f.fileName()), f.errorString()));
        // Never more than the manifest's size in memory; the bytes checked are the bytes unpacked.
        package = f.read(m_manifest.size + 1);
        f.close();
        CheckPackageAgainstManifest(package, m_manifest);
        try {
            lines = CheckUpdatePackage(package, m_options.maxUnpackedSize);
        } catch (const RlError &e) {
            throw RlError(QStringLiteral("更新包被拒绝：%1").arg(e.message()));
        }
    } catch (const RlError &e) {
        discardPackage();
        errorBox(e.message());
        Q_EMIT installFailed(e.message());
        return;
    }
    install(package, lines);
}

void TFormUpdate::discardPackage()
{
    const UpdatePlace place{m_options.programFolder, m_options.programFile};
    QFile::remove(place.packagePath());
    if (m_createdUpdateFolder)
        QDir().rmdir(place.updateFolder());
}

void TFormUpdate::install(const QByteArray &package, const QStringList &lines)
{
    m_stage = Stage::Installing;
    const UpdatePlace place{m_options.programFolder, m_options.programFile};
    try {
        UnpackUpdatePackage(place, package, m_options.maxUnpackedSize);
        advance(450000);
        RemoveOldInstallation(place, CarriedFileList());
        advance(450000);
        const auto start = m_options.startProgram ? m_options.startProgram : StartProgramDetached;
        const QStringList started = InstallNewFiles(place, lines, start);
        RemoveUpdateFolder(place);
#ifdef Q_OS_WIN
        Q_UNUSED(started);
        WriteUpdateBat(place);
#else
        // No batch file needed here: a running program file can be removed once the new one runs.
        RemoveOldProgramFile(place, started);
#endif
    } catch (const RlError &e) {
        m_stage = Stage::Idle;
        errorBox(e.message());
        Q_EMIT installFailed(e.message());
        return;
    }
    advance(100000);
    repaint();
    QTimer::singleShot(m_options.pauseMs, this, [this] {
        repaint();
        QTimer::singleShot(m_options.pauseMs, this, [this] { finishInstallation(); });
    });
}

void TFormUpdate::finishInstallation()
{
    if (Bool_UserAbort)
        return;
    if (m_options.endProgram)
        m_options.endProgram();
    else
        QCoreApplication::quit();
}

void TFormUpdate::Button_CancleClick()
{
    reject();
}

void TFormUpdate::reject()
{
    Bool_UserAbort = true;
    m_client->abort();
    QDialog::reject();
}

TFormUpdate *CheckForUpdate(QWidget *parent, const UpdateOptions &options)
{
    auto *dialog = new TFormUpdate(options, parent);
    QObject::connect(dialog, &TFormUpdate::checkFinished, dialog, [dialog](bool show) {
        if (show)
            dialog->show();
        else
            dialog->deleteLater();
    });
    dialog->FormCreate();
    return dialog;
}
