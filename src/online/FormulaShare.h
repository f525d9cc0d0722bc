#pragma once
// Sharing a formula with the maker's server: a share folder "formula_share" in the user's
// temporary folder gets the information file "信息.txt" (GBK, CR LF: 手机=, 留言=, 出处=, then the
// user formula file's lines) and copies of the attachments; the folder is packed into
// "<contact>.zip" (deflate, bare names) and posted as multipart/form-data, field "file", content
// type "application/zip". The endpoint is the build setting RAINLEDGER_SHARE_URL; the caller
// removes the share folder when the share ends, whatever the outcome.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

struct ShareRequest {
    QString memo;            // EditMemo (留言)
    QString source;          // EditFormulaSourth (出处)
    QStringList attachments; // full paths, list order; missing files are skipped
    QStringList userLines;   // UserFormulaLines after the save
    QString contact;         // the user's mobile number, may be empty
};

// A contact number as the archive name may carry it: digits, "+", "-" and blanks, at most 20
// characters (the number becomes a file name, so nothing else may pass). Empty is allowed.
bool IsValidContactNumber(const QString &contact);

// <temporary folder>/formula_share
QString ShareFolderPath();
// Removes the share folder with its contents (nothing when it does not exist).
void RemoveShareFolder();

// The lines of "信息.txt".
QStringList ShareInfoLines(const ShareRequest &r);

// Steps 1–4 of a share: empties the share folder, writes "信息.txt", copies the attachments that
// exist (a later one of the same name replaces an earlier one), packs the folder and writes the
// archive into it. Returns the archive's path. Throws RlError.
QString PrepareShareArchive(const ShareRequest &r);

// The upload endpoint: the build setting, unless a test has pointed it elsewhere.
QUrl ShareEndpoint();
// For tests only: a server on 127.0.0.1 instead of the build setting (empty URL: the setting).
void SetShareEndpointForTesting(const QUrl &url);

// One HTTP POST of an archive with progress, cancel and a time-out (no data moving for that
// long ends the upload). Emits finished exactly once.
class HttpPostFile : public QObject
{
    Q_OBJECT
  public:
    explicit HttpPostFile(QObject *parent = nullptr);
    ~HttpPostFile() override;

    void setTimeoutMs(int ms) { m_timeoutMs = ms; } // 30 s by default
    // Starts the upload; an empty path sends nothing and finishes at once with an empty text.
    void start(const QString &filePath, const QUrl &url);
    void cancel();
    bool isRunning() const { return m_reply != nullptr; }

  Q_SIGNALS:
    void progress(qint64 sent, qint64 total);
    // ok: text is the response body (UTF-8). Not ok: text is the error's message.
    void finished(bool ok, const QString &text);

  private:
    void onFinished();

    QNetworkAccessManager *m_net;
    QNetworkReply *m_reply = nullptr;
    QTimer *m_timer;
    int m_timeoutMs = 30000;
    bool m_cancelled = false;
    bool m_timedOut = false;
};
