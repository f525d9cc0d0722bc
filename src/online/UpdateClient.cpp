/*
 * Runs one HTTP GET at a time and reports it through signals. get() resets the state of the last
 * request, checks the address and connects the reply; onReadyRead() passes the data to the sink or
 * to m_body under the size limit; onFinished() settles the outcome and emits finished(). The reply
 * belongs to this object from get() until onFinished() or the destructor lets it go.
 */
#include "online/UpdateClient.h"

#include "common/Error.h"
#include "online/HttpErrorText.h"
#include "online/UpdateCheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

UpdateClient::UpdateClient(QObject *parent) : QObject(parent), m_net(new QNetworkAccessManager(this))
{
    m_net->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

UpdateClient::~UpdateClient()
{
    if (m_reply) {
        // Disconnected first, because abort() emits finished() during the call and onFinished()
        // would then signal listeners while this object is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
}

void UpdateClient::get(const QString &address, QIODevice *sink, qint64 maxBody)
{
    m_sink = sink;
    m_maxBody = maxBody;
    m_begun = false;
    m_ok = false;
    m_aborted = false;
    m_tooLong = false;
    m_error.clear();
    m_body.clear();
    m_received = 0;
    QUrl url;
    try {
        url = UpdateRequestUrl(address);
    } catch (const RlError &e) {
        m_error = e.message();
        // Queued, so finished() comes after get() has returned, as it does for a request that
        // reaches the network.
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(); });
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("HydroTallyUpdate"));
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(m_timeout);
    m_reply = m_net->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateClient::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateClient::onFinished);
}

void UpdateClient::abort()
{
    if (!m_reply)
        return;
    // Set before the call below, since onFinished() runs inside it and tests this flag ahead of
    // every other outcome.
    m_aborted = true;
    m_reply->abort(); // finished() follows at once
}

void UpdateClient::fail(const QString &message)
{
    // The first failure is kept: the abort below makes onFinished() run, and it must find the real
    // reason, not just a cancelled connection.
    if (m_error.isEmpty())
        m_error = message;
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

void UpdateClient::failTooLong()
{
    m_tooLong = true;
    fail(m_sink ? QStringLiteral("下载的文件超过 %1 字节").arg(m_maxBody)
                : QStringLiteral("服务器的回复过长"));
}

void UpdateClient::onReadyRead()
{
    if (!m_reply || !m_error.isEmpty())
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300)
        return; // an error page or a redirect: not part of the body
    if (!m_begun) {
        m_begun = true;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_maxBody) {
            failTooLong();
            return;
        }
        Q_EMIT workBegin(length.isValid() ? length.toLongLong() : -1);
    }
    const QByteArray chunk = m_reply->readAll();
    // Nothing past the limit is kept or written.
    if (m_received + chunk.size() > m_maxBody) {
        failTooLong();
        return;
    }
    m_received += chunk.size();
    if (m_sink) {
        if (m_sink->write(chunk) != chunk.size()) {
            fail(QStringLiteral("无法写入文件：%1").arg(m_sink->errorString()));
            return;
        }
    } else {
        m_body += chunk;
    }
    Q_EMIT work(m_received);
}

void UpdateClient::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    if (reply->error() == QNetworkReply::NoError && m_error.isEmpty())
        onReadyRead(); // the last bytes
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_aborted) {
        // dropped on request: no message
    } else if (!m_error.isEmpty()) {
        // failed while receiving
    } else if (status >= 400) {
        m_error = HttpStatusErrorText(*reply);
    } else if (reply->error() == QNetworkReply::OperationCanceledError ||
               reply->error() == QNetworkReply::TimeoutError) {
        // Cancellations made by abort() and fail() are settled in the branches above, which leaves
        // the transfer timeout here; 30000 ms is shown as 30 seconds.
        m_error = QStringLiteral("服务器在 %1 秒内没有回应").arg(m_timeout / 1000);
    } else if (reply->error() != QNetworkReply::NoError) {
        m_error = QStringLiteral("网络错误：%1").arg(reply->errorString());
    } else if (status >= 300) {
        m_error = QStringLiteral("服务器的转向无法跟随（HTTP %1）").arg(status);
    } else {
        m_ok = true;
    }
    if (!m_begun && m_ok) {
        m_begun = true;
        Q_EMIT workBegin(0);
    }
    // Cleared before finished() is emitted, so busy() is already false and a listener can call
    // get() from its slot. The reply is still emitting its own signal, hence deleteLater().
    m_reply = nullptr;
    reply->deleteLater();
    Q_EMIT finished();
}
