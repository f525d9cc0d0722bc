#pragma once
// The signed manifest of an update package, served as "<package URL>.manifest": UTF-8 lines
// "program=", "version=", "file=" (the package's file name), "size=" (bytes) and "sha256=" (hex),
// then "signature=" and the base64 Ed25519 signature over every byte before that line. The
// program fetches and verifies it before the package, so an unsigned download is never made, an
// old signed package cannot be offered as another version, and the download is bounded by the
// signed size. The publisher writes it with "rainledger-sign manifest".
#include <QByteArray>
#include <QString>

inline constexpr char UpdateProgramName[] = "RainLedger";
// The largest package the program downloads, and the most its files may unpack to.
inline constexpr qint64 MaxUpdatePackageSize = qint64(128) << 20;
inline constexpr qint64 MaxUpdateUnpackedSize = qint64(256) << 20;
inline constexpr qint64 MaxUpdateManifestSize = 16 << 10;

struct UpdateManifest {
    QString program;
    QString version;
    QString file;
    qint64 size = 0;
    QByteArray sha256; // 32 bytes
};

// The lines the signature covers, in the order above, each ended by LF.
QByteArray UpdateManifestBody(const UpdateManifest &manifest);
// The manifest as served: the body and its signature line (signature: 64 raw bytes).
QByteArray SignedUpdateManifest(const QByteArray &body, const QByteArray &signature);

// Verifies the signature against the publisher's key, then reads the lines. Throws RlError with
// the "更新包未通过校验" message when the key, the signature or any line is wrong.
UpdateManifest ReadUpdateManifest(const QByteArray &file, const QString &publicKeyBase64);

// Refuses (RlError as above) a manifest of another program, of a version that is not newer than
// the running one or is not the one the check announced, of another file than the download
// address names, or of a package larger than maxPackageSize.
void CheckUpdateManifest(const UpdateManifest &manifest, const QString &announcedVersion,
                         const QString &runningVersion, const QString &packageUrl,
                         qint64 maxPackageSize = MaxUpdatePackageSize);

// Refuses (RlError as above) a package whose size or SHA-256 is not the manifest's.
void CheckPackageAgainstManifest(const QByteArray &package, const UpdateManifest &manifest);

// "<package URL>.manifest".
QString UpdateManifestUrl(const QString &packageUrl);
