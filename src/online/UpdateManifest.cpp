/*
 * Writes, reads and checks the signed text manifest that describes an update package.
 * ReadUpdateManifest verifies the signature over the raw bytes before it interprets a line;
 * CheckUpdateManifest then compares the fields with the running program and the announced update,
 * and CheckPackageAgainstManifest compares the downloaded bytes with the fields. Refusals found
 * here go through refuse(), so they share one message form.
 */
#include "online/UpdateManifest.h"

#include "common/Error.h"
#include "online/PackageSignature.h"
#include "online/UpdateCheck.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <iterator>
#include <map>

namespace
{
const QByteArray kSignatureKey = QByteArrayLiteral("signature=");
const char *const kKeys[] = {"program", "version", "file", "size", "sha256"};

[[noreturn]] void refuse(const QString &reason)
{
    throw RlError(PackageRefusedMessage(reason));
}

[[noreturn]] void malformed()
{
    refuse(QStringLiteral("更新清单格式不对"));
}

std::map<QByteArray, QString> manifestLines(const QByteArray &body)
{
    // Stateless makes a sequence cut off at the end of the body count as an error instead of being
    // held back for a next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (utf8.hasError())
        malformed();
    std::map<QByteArray, QString> values;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            malformed();
        const QByteArray key = line.left(eq).trimmed().toUtf8();
        // Unknown and repeated keys are both refused, so the count check after the loop proves
        // that each key is present and the at() calls in ReadUpdateManifest cannot throw.
        if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys) || values.count(key))
            malformed();
        values[key] = line.mid(eq + 1).trimmed();
    }
    if (values.size() != std::size(kKeys))
        malformed();
    return values;
}

bool sameVersion(const QString &a, const QString &b)
{
    // Equal as numbers, not as text: "2.5" and "2.50" are the same version.
    return !IsNewerVersion(a, b) && !IsNewerVersion(b, a);
}
} // namespace

QByteArray UpdateManifestBody(const UpdateManifest &m)
{
    // The signature covers these exact bytes, so a change of order, spacing or line ending needs a
    // new signature. The final LF is what ReadUpdateManifest searches for in front of the
    // signature line.
    return "program=" + m.program.toUtf8() + "\nversion=" + m.version.toUtf8() + "\nfile=" + m.file.toUtf8() +
           "\nsize=" + QByteArray::number(m.size) + "\nsha256=" + m.sha256.toHex() + "\n";
}

QByteArray SignedUpdateManifest(const QByteArray &body, const QByteArray &signature)
{
    return body + kSignatureKey + signature.toBase64() + "\n";
}

UpdateManifest ReadUpdateManifest(const QByteArray &file, const QString &publicKeyBase64)
{
    // Called only for its exception: a missing or malformed key is reported before anything is
    // said about the manifest.
    ParsePublicKey(publicKeyBase64);
    if (file.size() > MaxUpdateManifestSize)
        malformed();
    // Finds the last signature line; an earlier one stays in the body, where manifestLines refuses
    // its key. The match begins at the LF, and bodyEnd is one past it, so that LF is part of the
    // signed bytes.
    const qsizetype at = file.startsWith(kSignatureKey) ? 0 : file.lastIndexOf("\n" + kSignatureKey);
    if (at < 0)
        refuse(QStringLiteral("更新清单没有签名"));
    const qsizetype bodyEnd = at == 0 ? 0 : at + 1;
    const QByteArray body = file.left(bodyEnd);
    VerifyPackageSignature(body, file.mid(bodyEnd + kSignatureKey.size()), publicKeyBase64);

    const std::map<QByteArray, QString> v = manifestLines(body);
    UpdateManifest m;
    m.program = v.at("program");
    m.version = v.at("version");
    m.file = v.at("file");
    bool ok = false;
    m.size = v.at("size").toLongLong(&ok);
    const QString hex = v.at("sha256");
    // Tested before fromHex(), which silently skips characters that are not hex digits; 64 digits
    // give the 32 bytes of a SHA-256.
    static const QRegularExpression hex64(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!ok || m.size <= 0 || !hex64.match(hex).hasMatch() || m.file.isEmpty())
        malformed();
    m.sha256 = QByteArray::fromHex(hex.toLatin1());
    return m;
}

void CheckUpdateManifest(const UpdateManifest &m, const QString &announcedVersion,
                         const QString &runningVersion, const QString &packageUrl, qint64 maxPackageSize)
{
    if (m.program != QLatin1String(UpdateProgramName))
        refuse(QStringLiteral("更新清单属于另一个程序：%1").arg(m.program));
    bool newer = false, announced = false;
    try {
        newer = IsNewerVersion(m.version, runningVersion);
        announced = sameVersion(m.version, announcedVersion);
    } catch (const RlError &) {
        refuse(QStringLiteral("更新清单的版本号不是数字：%1").arg(m.version));
    }
    if (!newer)
        refuse(QStringLiteral("更新清单的版本 %1 不比本程序的版本 %2 新").arg(m.version, runningVersion));
    if (!announced)
        refuse(QStringLiteral("更新清单的版本 %1 不是服务器宣布的版本 %2").arg(m.version, announcedVersion));
    // The last part of the address's path, without any query: "pkg/a.zip?x=1" gives "a.zip".
    const QString name = UpdateRequestUrl(packageUrl).fileName();
    if (m.file != name)
        refuse(QStringLiteral("更新清单的文件名 %1 与下载地址的 %2 不符").arg(m.file, name));
    if (m.size > maxPackageSize)
        refuse(QStringLiteral("更新包有 %1 字节，超过上限 %2 字节").arg(m.size).arg(maxPackageSize));
}

void CheckPackageAgainstManifest(const QByteArray &package, const UpdateManifest &m)
{
    // The size is compared first, so a package of the wrong length is refused without hashing it.
    if (package.size() != m.size)
        refuse(QStringLiteral("更新包有 %1 字节，更新清单写的是 %2 字节").arg(package.size()).arg(m.size));
    if (QCryptographicHash::hash(package, QCryptographicHash::Sha256) != m.sha256)
        refuse(QStringLiteral("更新包的 SHA-256 与更新清单不符"));
}

QString UpdateManifestUrl(const QString &packageUrl)
{
    return packageUrl.trimmed() + QStringLiteral(".manifest");
}
