#include "online/HttpErrorText.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>

QString HttpStatusErrorText(const QNetworkReply &reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 400)
        return QString();
    return QStringLiteral("服务器返回错误 HTTP %1 %2")
        .arg(status)
        .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
        .trimmed();
}
