#include "online/FormulaShare.h"

#include "BuildSettings.h"
#include "common/Error.h"
#include "common/SaveFile.h"
#include "common/TempFiles.h"
#include "common/TextFile.h"
#include "common/ZipFolder.h"
#include "online/HttpErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace
{
QUrl &TestEndpoint()
{
    static QUrl url;
    return url;
}
} // namespace

bool IsValidContactNumber(const QString &contact)
{
    static const QRegularExpression re(QStringLiteral("^[0-9+\\- ]{0,20}$"));
    return re.match(contact).hasMatch();
}

QString ShareFolderPath()
{
    return QDir(TempFolder()).filePath(QStringLiteral("formula_share"));
}

void RemoveShareFolder()
{
    QDir dir(ShareFolderPath());
    if (dir.exists())
        dir.removeRecursively();
}

QStringList ShareInfoLines(const ShareRequest &r)
{
    auto oneLine = [](QString s) {
        s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return s;
    };
    return QStringList{QStringLiteral("手机=") + oneLine(r.contact),
                       QStringLiteral("留言=") + oneLine(r.memo),
                       QStringLiteral("出处=") + oneLine(r.source)} +
           r.userLines;
}

QString PrepareShareArchive(const ShareRequest &r)
{
    const QString contact = r.contact.trimmed();
    if (!IsValidContactNumber(contact))
        throw RlError(QStringLiteral("手机号码“%1”只能由数字、“+”、“-”和空格组成").arg(contact));
    const QString folder = ShareFolderPath();
    RemoveShareFolder();
    if (QFileInfo::exists(folder))
        throw RlError(QStringLiteral("无法清空分享文件夹：%1").arg(QDir::toNativeSeparators(folder)));
    if (!QDir().mkpath(folder))
        throw RlError(QStringLiteral("无法创建分享文件夹：%1").arg(QDir::toNativeSeparators(folder)));
    const QDir dir(folder);
    const QString info = QStringLiteral("信息.txt");
    WriteTextFile(dir.filePath(info), ShareInfoLines(r), TextEncoding::Gbk);

    for (const QString &path : r.attachments) {
        const QFileInfo fi(path);
        if (!fi.isFile())
            continue; // deleted since it was listed
        const QString target = dir.filePath(fi.fileName());
        if (fi.fileName() ==
            info) // the information file is the program's; an attachment of that name would replace it
            throw RlError(QStringLiteral("附件不能命名为“%1”").arg(info));
        QFile::remove(target);
        if (!QFile::copy(path, target))
            throw RlError(QStringLiteral("无法复制附件：%1").arg(QDir::toNativeSeparators(path)));
    }
    const QByteArray zip = PackFolder(folder);
    const QString archive = dir.filePath(contact + QStringLiteral(".zip"));
    SaveFileBytes(archive, zip, QStringLiteral("无法写入压缩包：%1（%2）"));
    return archive;
}

QUrl ShareEndpoint()
{
    if (TestEndpoint().isValid() && !TestEndpoint().isEmpty())
        return TestEndpoint();
    return QUrl(QStringLiteral(RAINLEDGER_SHARE_URL));
}

void SetShareEndpointForTesting(const QUrl &url)
{
    TestEndpoint() = url;
}

HttpPostFile::HttpPostFile(QObject *parent)
    : QObject(parent), m_net(new QNetworkAccessManager(this)), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        m_timedOut = true;
        m_reply->abort();
    });
}

HttpPostFile::~HttpPostFile()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpPostFile::start(const QString &filePath, const QUrl &url)
{
    m_cancelled = m_timedOut = false;
    if (filePath.isEmpty()) {
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(true, QString()); });
        return;
    }
    auto *file = new QFile(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        const QString message = QStringLiteral("无法读取文件：%1（%2）")
                                    .arg(QDir::toNativeSeparators(filePath), file->errorString());
        delete file;
        QTimer::singleShot(0, this, [this, message] { Q_EMIT finished(false, message); });
        return;
    }
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    QString name = QFileInfo(filePath).fileName();
    name.replace(QLatin1Char('"'), QLatin1Char('_'));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(name));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/zip"));
    part.setBodyDevice(file);
    file->setParent(multi);
    multi->append(part);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("RainLedger"));
    m_reply = m_net->post(request, multi);
    multi->setParent(m_reply);
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        m_timer->start(m_timeoutMs);
        Q_EMIT progress(sent, total);
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this] { m_timer->start(m_timeoutMs); });
    connect(m_reply, &QNetworkReply::finished, this, &HttpPostFile::onFinished);
    m_timer->start(m_timeoutMs);
}

void HttpPostFile::cancel()
{
    if (!m_reply)
        return;
    m_cancelled = true;
    m_reply->abort();
}

void HttpPostFile::onFinished()
{
    m_timer->stop();
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (m_cancelled) {
        Q_EMIT finished(false, QStringLiteral("分享已取消"));
    } else if (m_timedOut) {
        Q_EMIT finished(false, QStringLiteral("连接服务器超时（%1秒无响应）").arg(m_timeoutMs / 1000.0));
    } else if (const QString status = HttpStatusErrorText(*reply); !status.isEmpty()) {
        Q_EMIT finished(false, status);
    } else if (reply->error() != QNetworkReply::NoError) {
        Q_EMIT finished(false, reply->errorString());
    } else {
        Q_EMIT finished(true, QString::fromUtf8(reply->readAll()));
    }
}
