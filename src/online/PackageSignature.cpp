#include "online/PackageSignature.h"

#include "common/Error.h"

#include <sodium.h>

namespace
{
void initSodium()
{
    if (sodium_init() < 0)
        throw RlError(PackageRefusedMessage(QStringLiteral("无法初始化签名校验")));
}

QByteArray strictBase64(const QByteArray &text)
{
    const auto r = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return r ? *r : QByteArray();
}
} // namespace

QString PackageRefusedMessage(const QString &reason)
{
    return QStringLiteral("更新包未通过校验（%1），没有安装任何文件。").arg(reason);
}

QByteArray ParseSignatureFile(const QByteArray &file)
{
    if (file.size() == crypto_sign_BYTES)
        return file;
    const QByteArray decoded = strictBase64(file);
    if (decoded.size() != crypto_sign_BYTES)
        throw RlError(PackageRefusedMessage(QStringLiteral("签名文件格式不对")));
    return decoded;
}

QByteArray ParsePublicKey(const QString &base64)
{
    if (base64.trimmed().isEmpty())
        throw RlError(PackageRefusedMessage(QStringLiteral("本程序没有配置发布者的公钥")));
    const QByteArray key = strictBase64(base64.toLatin1());
    if (key.size() != crypto_sign_PUBLICKEYBYTES)
        throw RlError(PackageRefusedMessage(QStringLiteral("本程序配置的发布者公钥无效")));
    return key;
}

void VerifyPackageSignature(const QByteArray &package, const QByteArray &signatureFile,
                            const QString &publicKeyBase64)
{
    initSodium();
    const QByteArray key = ParsePublicKey(publicKeyBase64);
    const QByteArray signature = ParseSignatureFile(signatureFile);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                    reinterpret_cast<const unsigned char *>(package.constData()),
                                    quint64(package.size()),
                                    reinterpret_cast<const unsigned char *>(key.constData())) != 0)
        throw RlError(PackageRefusedMessage(QStringLiteral("签名与发布者的公钥不符")));
}
