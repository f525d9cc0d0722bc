/*
 * Builds in memory what an update consists of: MakeZip turns a list of entries into the bytes of
 * an archive, and SigningKey makes a fresh key pair and signs those bytes or a manifest describing
 * them. A test makes the package first, since the manifest takes its size and SHA-256 from the
 * finished bytes, and hands publicBase64() to whatever has to verify the signature.
 */
#pragma once
// Small update packages built in the tests: zip archives with any entry names (also unsafe ones),
// symbolic links, Ed25519 signatures and signed manifests.
#include "online/UpdateManifest.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QPair>
#include <QString>

#include <sodium.h>
#include <zip.h>

// For a symbolic link, data holds the link's target.
struct ZipEntry {
    QString name;
    QByteArray data;
    bool symlink = false;
};

inline QByteArray MakeZip(const QList<ZipEntry> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *out = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close gives up the archive's reference to the buffer; this extra one keeps it readable
    // afterwards, until zip_source_free.
    zip_source_keep(out);
    zip_t *za = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    for (const ZipEntry &e : entries) {
        // The bytes are not copied and are read only in zip_close, so entries has to live until
        // then.
        zip_source_t *src = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const QByteArray name = e.name.toUtf8();
        const zip_int64_t index =
            zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // Unix keeps the file mode in the upper 16 bits of the attributes: 0120000 marks a
        // symbolic link, 0777 its permissions.
        if (e.symlink)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(0120777) << 16);
    }
    zip_close(za);
    zip_stat_t st;
    zip_stat_init(&st);
    zip_source_stat(out, &st);
    zip_source_open(out);
    QByteArray result(qsizetype(st.size), '\0');
    zip_source_read(out, result.data(), st.size);
    zip_source_close(out);
    zip_source_free(out);
    return result;
}

struct SigningKey {
    QByteArray publicKey;
    QByteArray secretKey;
    SigningKey()
    {
        // sodium_init returns 1 when it has run before, so only a negative value is a failure;
        // both keys then stay empty.
        if (sodium_init() < 0)
            return;
        publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        secretKey.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
    }
    QString publicBase64() const { return QString::fromLatin1(publicKey.toBase64()); }
    QByteArray sign(const QByteArray &data) const
    {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(data.constData()), quint64(data.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return sig;
    }
    // The signed manifest of a package as the publisher's tool writes it.
    QByteArray manifest(const QByteArray &package, const QString &version, const QString &file) const
    {
        UpdateManifest m;
        m.program = QString::fromLatin1(UpdateProgramName);
        m.version = version;
        m.file = file;
        m.size = package.size();
        m.sha256 = QCryptographicHash::hash(package, QCryptographicHash::Sha256);
        // The same bytes are signed and packed; building the body a second time could break the
        // signature if anything differed.
        const QByteArray body = UpdateManifestBody(m);
        return SignedUpdateManifest(body, sign(body));
    }
};
