/*
 * Reads the update server's text reply and checks the version and address it carries.
 * ParseUpdateReply keeps the version and the package address as plain text; IsNewerVersion and
 * UpdateRequestUrl test them separately, so a parsed reply may still hold an unusable number or
 * address. The functions share no state and refuse bad input by throwing RlError.
 */
#include "online/UpdateCheck.h"

#include "common/Error.h"

#include <QLocale>

#include <cmath>

UpdateInfo ParseUpdateReply(const QByteArray &body)
{
    const QString text = QString::fromUtf8(body);
    const qsizetype end = text.indexOf(QLatin1String("@@@@"));
    if (end < 0)
        throw RlError(QStringLiteral("更新服务器的回复不完整（没有结束标记“@@@@”）"));
    QString head = text.left(end);
    // Example: "2.5|a.zip\r\nFixes" becomes "2.5|a.zip|Fixes", which gives the version, the
    // address and one news entry.
    head.replace(QLatin1String("\r\n"), QLatin1String("|"));
    const QStringList items = head.split(QLatin1Char('|'));
    if (items.size() < 2)
        throw RlError(QStringLiteral("更新服务器的回复缺少版本号或下载地址"));
    UpdateInfo info;
    info.version = items.at(0).trimmed();
    info.packageUrl = items.at(1).trimmed();
    info.news = items.mid(2);
    return info;
}

bool IsNewerVersion(const QString &latest, const QString &current)
{
    bool ok = false;
    const double a = QLocale::c().toDouble(latest, &ok);
    if (!ok || !std::isfinite(a))
        throw RlError(QStringLiteral("更新服务器回复的版本号不是数字：%1").arg(latest));
    const double b = QLocale::c().toDouble(current, &ok);
    if (!ok)
        throw RlError(QStringLiteral("版本号不是数字：%1").arg(current));
    return a > b;
}

QUrl UpdateRequestUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        throw RlError(QStringLiteral("地址无效：%1").arg(text.trimmed()));
    return url;
}
