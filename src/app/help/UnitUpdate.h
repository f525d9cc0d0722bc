#pragma once
// The online update: "检查更新..." asks the update endpoint for the latest version; when it is newer
// than the running one, the dialog TFormUpdate shows what is new and, on "升级", fetches and
// verifies the package's signed manifest, downloads the package (no more than the manifest's
// size), checks its SHA-256, installs it in the program folder, starts the new program file and
// ends the program.
#include "online/UpdateManifest.h"

#include <QDialog>
#include <QFile>
#include <QString>

#include <functional>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class UpdateClient;

struct UpdateOptions {
    QString checkUrl;      // the update endpoint
    QString publicKey;     // the publisher's Ed25519 public key, base64
    QString makerUrl;      // the download page offered to an installed copy
    QString programFolder; // empty: the running program's folder
    QString programFile;   // empty: the running program file
    enum class Copy { Detect, Portable, Installed };
    Copy copy = Copy::Detect; // Detect: portable when the program folder is writable
    std::function<bool(const QString &program)> startProgram; // empty: start it detached
    std::function<void()> endProgram;                         // empty: quit the application
    int pauseMs = 300; // the pauses that let the window repaint before the program ends
    qint64 maxPackageSize = MaxUpdatePackageSize;   // the largest manifest size accepted
    qint64 maxUnpackedSize = MaxUpdateUnpackedSize; // the most a package may unpack to

    // The build settings' endpoint, key and page.
    static UpdateOptions FromBuildSettings();
};

// What the menu entry uses: the build settings unless a test has pointed them elsewhere.
UpdateOptions &MenuUpdateOptions();

class TFormUpdate : public QDialog
{
    Q_OBJECT
  public:
    explicit TFormUpdate(const UpdateOptions &options, QWidget *parent = nullptr);
    ~TFormUpdate() override;

    // The check: asks the endpoint; checkFinished() follows (show true when a newer version exists).
    void FormCreate();
    void Button_OKClick();
    void Button_CancleClick();
    void IdHTTP1WorkBegin(qint64 expected);
    void IdHTTP1Work(qint64 count);

    bool installedCopy() const { return m_installed; }

    QString ini_DownZipURL;
    bool Bool_UserAbort = false;

    QGroupBox *GroupBox1 = nullptr;
    QPlainTextEdit *Memo_WhatNew = nullptr;
    QLabel *Label_Installed = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancle = nullptr;

  Q_SIGNALS:
    void checkFinished(bool show);
    void installFailed(const QString &message);

  public Q_SLOTS:
    void reject() override;

  private:
    enum class Stage { Idle, Check, Manifest, Package, Installing };
    void onCheckDone();
    void onManifestDone();
    void onPackageDone();
    void install(const QByteArray &package, const QStringList &lines);
    void finishInstallation();
    void discardPackage();
    void advance(int amount);
    void errorBox(const QString &message);
    void infoBox(const QString &text);

    UpdateOptions m_options;
    UpdateClient *m_client = nullptr;
    Stage m_stage = Stage::Idle;
    bool m_show = false;
    bool m_installed = false;
    bool m_createdUpdateFolder = false;
    QString m_announcedVersion; // the version the check announced
    UpdateManifest m_manifest;
    QFile m_package;
};

// Creates the dialog and runs the check; the dialog is shown modally only when a newer version
// exists, and deletes itself when closed (or at once after a check that shows nothing).
TFormUpdate *CheckForUpdate(QWidget *parent, const UpdateOptions &options);
