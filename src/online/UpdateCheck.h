#pragma once
// The update endpoint's reply: the latest version, the package address and the news lines, read
// from the body up to the end marker "@@@@".
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

struct UpdateInfo {
    QString version;    // trimmed, a decimal number with a point
    QString packageUrl; // trimmed
    QStringList news;   // one entry per line of the news memo, as sent (empty entries kept)
};

// Parses a reply body (UTF-8). Items are separated by "|", and CR LF counts as "|". Throws RlError
// when the end marker is missing or the version or the package address is missing.
UpdateInfo ParseUpdateReply(const QByteArray &body);

// True when latest, read as a decimal number, is greater than current. Throws RlError when latest
// is not a number.
bool IsNewerVersion(const QString &latest, const QString &current);

// The address as requested: surrounding spaces dropped, spaces and non-ASCII characters
// percent-encoded. Throws RlError unless it is an http or https address with a host.
QUrl UpdateRequestUrl(const QString &text);
