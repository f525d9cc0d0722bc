#pragma once
// Update packages are installed only when an Ed25519 detached signature over the whole package
// verifies against the publisher's public key configured with the program (libsodium).
#include <QByteArray>
#include <QString>

// The signature as fetched: 64 raw bytes, or their base64 text (surrounding white space allowed).
// Throws RlError when it is neither.
QByteArray ParseSignatureFile(const QByteArray &file);

// The 32-byte public key from its base64 text. Throws RlError when the text is empty or not a key.
QByteArray ParsePublicKey(const QString &base64);

// Throws RlError with a message starting "更新包未通过校验" when the key is missing or malformed, the
// signature file is malformed, or the signature does not verify.
void VerifyPackageSignature(const QByteArray &package, const QByteArray &signatureFile,
                            const QString &publicKeyBase64);

// The message given for a package that cannot be verified, with the reason.
QString PackageRefusedMessage(const QString &reason);
