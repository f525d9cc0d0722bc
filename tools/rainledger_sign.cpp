// The publisher's signing tool for update packages: an Ed25519 key pair whose secret half is kept
// sealed under a passphrase (Argon2id, XSalsa20-Poly1305), the signed manifest the program checks
// a package against (its version, file name, size and SHA-256), detached signatures over whole
// files, and their verification exactly as the program verifies them.
//
//   rainledger-sign keygen SECRET_FILE              prints the public key for RAINLEDGER_UPDATE_PUBKEY
//   rainledger-sign manifest SECRET_FILE PACKAGE VERSION
//                                                   writes PACKAGE.manifest, served beside the package
//   rainledger-sign verify-manifest PUBLIC_KEY PACKAGE [MANIFEST]
//   rainledger-sign sign SECRET_FILE PACKAGE [SIG]  writes PACKAGE.sig (base64)
//   rainledger-sign verify PUBLIC_KEY PACKAGE [SIG] PUBLIC_KEY is the base64 text or a file holding it
//
// The passphrase is read from the terminal without echo, or else from the first line of standard
// input. Exit codes: 0 done, 1 the signature does not verify, 2 bad use or unreadable input.
#include "common/Error.h"
#include "online/PackageSignature.h"
#include "online/UpdateManifest.h"

#include <QCryptographicHash>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <sodium.h>

#include <cstdio>
#include <iostream>
#include <string>

#ifndef _WIN32
#include <termios.h>
#include <unistd.h>
#endif

namespace
{
// Each command runs as one function that main picks by name and argument count, and its return
// value becomes the exit code. Errors travel as a thrown Failure up to main, so the Secret objects
// on the way are destroyed, and thereby wiped, before the message is printed. The signing commands
// read their package first, then open the key file, ask for the passphrase, derive the sealing key
// and recover the signing key from it. The verifying commands need no secret and hand the
// cryptographic decision to the online/ functions. Results go to standard output, while prompts
// and errors go to standard error, so a script can capture a key or a path.
const char kHeader[] = "rainledger-sign secret key v1 argon2id13";

// Deliberately not an RlError: the catch blocks in the verify functions let it pass, so its own
// exit code reaches main.
struct Failure {
    int code;
    QString message;
};

// Throws instead of calling exit, which would skip the destructors of local Secret objects. Being
// noreturn, it lets callers go on as if the checked condition held.
[[noreturn]] void fail(int code, const QString &message)
{
    throw Failure{code, message};
}

// Wipes its bytes when it goes.
struct Secret {
    // Assign only to an empty Secret, as the code here does, since replacing a filled array drops
    // the old buffer unwiped. Don't keep a second QByteArray of these bytes either: the two would
    // share one buffer, and the non-const data() in the destructor would detach and wipe only its
    // own copy.
    QByteArray bytes;
    explicit Secret(qsizetype n = 0) : bytes(n, '\0') {}
    ~Secret()
    {
        // sodium_memzero is used because an ordinary memset just before the memory is released may
        // be optimised away.
        if (!bytes.isEmpty())
            sodium_memzero(bytes.data(), size_t(bytes.size()));
    }
    unsigned char *data() { return reinterpret_cast<unsigned char *>(bytes.data()); }
};

// Views the bytes as libsodium wants them, without copying; the pointer holds only while the array
// lives unchanged.
const unsigned char *u(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

// The size is compared before anything is read, so an oversized file is refused without being
// loaded. A file of exactly the limit passes; the default is 4 GiB.
QByteArray readFile(const QString &path, qint64 limit = qint64(1) << 32)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(2, QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    if (f.size() > limit)
        fail(2, QStringLiteral("%1 is too large").arg(path));
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &data)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier signature or manifest as it was. An existing target is replaced
    // without asking.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        fail(2, QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
}

void readPassphrase(Secret &out, const char *prompt)
{
    std::string line;
#ifndef _WIN32
    // With a terminal, echo is off only around the one getline. TCSAFLUSH also drops input typed
    // before the switch, so keys pressed ahead of the prompt don't become part of the passphrase.
    if (isatty(STDIN_FILENO)) {
        std::fputs(prompt, stderr);
        termios old{};
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::getline(std::cin, line);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        // The user's Enter was not echoed either, so the cursor is moved to a new line here.
        std::fputs("\n", stderr);
    } else
#endif
    {
        (void)prompt;
        std::getline(std::cin, line);
    }
    // Input piped from a file with CRLF line ends would otherwise give a different passphrase, and
    // so a different key, than the same text typed. Other characters, spaces included, are kept.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    out.bytes = QByteArray(line.data(), qsizetype(line.size()));
    sodium_memzero(line.data(), line.size());
    // End of input also lands here, since getline then leaves the line empty.
    if (out.bytes.isEmpty())
        fail(2, QStringLiteral("the passphrase is empty"));
}

// Keygen and unsealSecretKey must get the same key from the same passphrase and salt. The cost
// limits are not stored in the key file, so changing them or the algorithm here makes existing key
// files impossible to open.
void deriveKey(Secret &key, Secret &passphrase, const QByteArray &salt)
{
    key.bytes = QByteArray(crypto_secretbox_KEYBYTES, '\0');
    if (crypto_pwhash(key.data(), crypto_secretbox_KEYBYTES, passphrase.bytes.constData(),
                      quint64(passphrase.bytes.size()), u(salt), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                      crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        fail(2, QStringLiteral("not enough memory to derive the key"));
}

int keygen(const QString &secretPath)
{
    // An early refusal, before the passphrase is asked for; the NewOnly flag below enforces the
    // rule when the file is actually created.
    if (QFileInfo::exists(secretPath))
        fail(2, QStringLiteral("%1 exists; a key is never overwritten").arg(secretPath));
    Secret passphrase;
    readPassphrase(passphrase, "Passphrase for the new secret key: ");
#ifndef _WIN32
    // The passphrase is confirmed only at a terminal, where a typing slip would go unseen; piped
    // input needs to supply it just once.
    if (isatty(STDIN_FILENO)) {
        Secret again;
        readPassphrase(again, "The same passphrase again: ");
        if (again.bytes != passphrase.bytes)
            fail(2, QStringLiteral("the passphrases differ"));
    }
#endif
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    Secret secretKey(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()), secretKey.data());

    QByteArray salt(crypto_pwhash_SALTBYTES, '\0');
    QByteArray nonce(crypto_secretbox_NONCEBYTES, '\0');
    randombytes_buf(salt.data(), size_t(salt.size()));
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    Secret key;
    deriveKey(key, passphrase, salt);
    // The sealed box is the authentication tag followed by the encrypted key: 16 + 64 = 80 bytes.
    QByteArray sealed(crypto_secretbox_MACBYTES + crypto_sign_SECRETKEYBYTES, '\0');
    crypto_secretbox_easy(reinterpret_cast<unsigned char *>(sealed.data()), secretKey.data(),
                          crypto_sign_SECRETKEYBYTES, u(nonce), key.data());

    // unsealSecretKey reads the first four lines by position, so their order is part of the
    // format. The public key on the fifth is not read back there.
    const QByteArray text = QByteArray(kHeader) + '\n' + salt.toBase64() + '\n' + nonce.toBase64() + '\n' +
                            sealed.toBase64() + '\n' + publicKey.toBase64() + '\n';
    // Unlike writeFile, this must never replace a file, and it asks for owner-only access from the
    // moment of creation.
    QFile f(secretPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.write(text) != text.size() || !f.flush())
        fail(2, QStringLiteral("cannot write %1: %2").arg(secretPath, f.errorString()));
    // Printed only after the secret file is written and flushed, so nobody is given a public key
    // whose secret half was not stored.
    std::printf("%s\n", publicKey.toBase64().constData());
    return 0;
}

// The exact length matters because libsodium reads fixed sizes from these buffers and is not told
// how long they are. A 16-byte salt, for instance, is 24 base64 characters; a shortened line is
// refused here instead of being read past its end.
QByteArray base64Line(const QByteArray &line, qsizetype size, const QString &file)
{
    const auto r = QByteArray::fromBase64Encoding(line.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r || (*r).size() != size)
        fail(2, QStringLiteral("%1 is not a secret key file of this tool").arg(file));
    return *r;
}

// The secret key of the file, opened with the passphrase.
void unsealSecretKey(const QString &secretPath, Secret &secretKey)
{
    const QList<QByteArray> lines = readFile(secretPath, 4096).split('\n');
    // The header is checked, and the three fields after it decoded, before the prompt, so a wrong
    // file is reported without asking for a passphrase.
    if (lines.size() < 4 || lines.at(0).trimmed() != kHeader)
        fail(2, QStringLiteral("%1 is not a secret key file of this tool").arg(secretPath));
    const QByteArray salt = base64Line(lines.at(1), crypto_pwhash_SALTBYTES, secretPath);
    const QByteArray nonce = base64Line(lines.at(2), crypto_secretbox_NONCEBYTES, secretPath);
    const QByteArray sealed =
        base64Line(lines.at(3), crypto_secretbox_MACBYTES + crypto_sign_SECRETKEYBYTES, secretPath);

    Secret passphrase;
    readPassphrase(passphrase, "Passphrase of the secret key: ");
    Secret key;
    deriveKey(key, passphrase, salt);
    secretKey.bytes = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');
    // The tag is verified before anything is decrypted. A wrong passphrase and altered bytes both
    // fail that check, so the message has to name both causes.
    if (crypto_secretbox_open_easy(secretKey.data(), u(sealed), quint64(sealed.size()), u(nonce),
                                   key.data()) != 0)
        fail(2, QStringLiteral("wrong passphrase, or the secret key file is damaged"));
}

QByteArray signBytes(const QByteArray &data, Secret &secretKey)
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    // The length output is not needed: an Ed25519 signature always fills crypto_sign_BYTES, 64
    // bytes.
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr, u(data),
                         quint64(data.size()), secretKey.data());
    return signature;
}

// Signs the whole package content, so any changed byte calls for a new signature. The file written
// is one base64 line, 88 characters for the 64 bytes.
int sign(const QString &secretPath, const QString &packagePath, QString sigPath)
{
    const QByteArray package = readFile(packagePath);
    Secret secretKey;
    unsealSecretKey(secretPath, secretKey);
    const QByteArray signature = signBytes(package, secretKey);
    if (sigPath.isEmpty())
        sigPath = packagePath + QStringLiteral(".sig");
    writeFile(sigPath, signature.toBase64() + '\n');
    std::printf("%s\n", qPrintable(sigPath));
    return 0;
}

int manifest(const QString &secretPath, const QString &packagePath, const QString &version)
{
    UpdateManifest m;
    m.program = QString::fromLatin1(UpdateProgramName);
    m.version = version.trimmed();
    bool numeric = false;
    // The C locale keeps the result independent of the machine's settings: "2.04" passes anywhere,
    // "2.0.4" nowhere.
    QLocale::c().toDouble(m.version, &numeric);
    if (!numeric)
        fail(2, QStringLiteral("the version must be a decimal number such as 2.04: %1").arg(version));
    const QByteArray package = readFile(packagePath, MaxUpdatePackageSize);
    // Only the name goes in, without folders: for build/setup.exe it is setup.exe. verifyManifest
    // compares this name, so the package may be moved afterwards but not renamed.
    m.file = QFileInfo(packagePath).fileName();
    m.size = package.size();
    m.sha256 = QCryptographicHash::hash(package, QCryptographicHash::Sha256);
    Secret secretKey;
    unsealSecretKey(secretPath, secretKey);
    // The signature covers exactly these bytes, so the same array is both signed and embedded; any
    // later change to the body would invalidate it.
    const QByteArray body = UpdateManifestBody(m);
    const QString out = packagePath + QStringLiteral(".manifest");
    writeFile(out, SignedUpdateManifest(body, signBytes(body, secretKey)));
    std::printf("%s\n", qPrintable(out));
    return 0;
}

// An argument naming an existing file is read as one, even if it could also be key text; anything
// else is passed on unchanged.
QString publicKeyText(const QString &publicKeyArg)
{
    return QFileInfo(publicKeyArg).isFile() ? QString::fromLatin1(readFile(publicKeyArg, 4096)).trimmed()
                                            : publicKeyArg;
}

// The checks the program makes of a manifest and its package, bar the versions it compares.
int verifyManifest(const QString &publicKeyArg, const QString &packagePath, QString manifestPath)
{
    if (manifestPath.isEmpty())
        manifestPath = packagePath + QStringLiteral(".manifest");
    const QByteArray file = readFile(manifestPath, MaxUpdateManifestSize);
    const QByteArray package = readFile(packagePath, MaxUpdatePackageSize);
    try {
        const UpdateManifest m = ReadUpdateManifest(file, publicKeyText(publicKeyArg));
        if (m.file != QFileInfo(packagePath).fileName())
            fail(1, QStringLiteral("the manifest names %1").arg(m.file));
        CheckPackageAgainstManifest(package, m);
        std::printf("%s: manifest good (%s %s)\n", qPrintable(packagePath), qPrintable(m.program),
                    qPrintable(m.version));
    } catch (const RlError &e) {
        // An RlError means the check itself failed, hence code 1. An unreadable key file raises a
        // Failure inside the same try block and keeps its code 2.
        fail(1, e.message());
    }
    return 0;
}

int verify(const QString &publicKeyArg, const QString &packagePath, QString sigPath)
{
    const QString key = publicKeyText(publicKeyArg);
    if (sigPath.isEmpty())
        sigPath = packagePath + QStringLiteral(".sig");
    const QByteArray package = readFile(packagePath);
    // The text goes on as stored, with the line end that sign writes.
    const QByteArray signature = readFile(sigPath, 4096);
    try {
        VerifyPackageSignature(package, signature, key);
    } catch (const RlError &e) {
        fail(1, e.message());
    }
    std::printf("%s: signature good\n", qPrintable(packagePath));
    return 0;
}

// Asked for (--help), the usage goes to standard output and the run succeeds; after a bad use it
// goes to standard error with exit code 2.
int usage(bool asked = false)
{
    std::fputs("usage: rainledger-sign keygen SECRET_FILE\n"
               "       rainledger-sign manifest SECRET_FILE PACKAGE VERSION\n"
               "       rainledger-sign verify-manifest PUBLIC_KEY PACKAGE [MANIFEST_FILE]\n"
               "       rainledger-sign sign SECRET_FILE PACKAGE [SIGNATURE_FILE]\n"
               "       rainledger-sign verify PUBLIC_KEY PACKAGE [SIGNATURE_FILE]\n",
               asked ? stdout : stderr);
    return asked ? 0 : 2;
}
} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int k = 1; k < argc; ++k)
        args.append(QString::fromLocal8Bit(argv[k]));
    if (args == QStringList{QStringLiteral("--help")} || args == QStringList{QStringLiteral("-h")})
        return usage(true);
    // Must come before any other libsodium call. It returns 1 if already initialised, so only
    // negative values are failures.
    if (sodium_init() < 0) {
        std::fputs("rainledger-sign: cannot initialise libsodium\n", stderr);
        return 2;
    }
    try {
        // value() gives an empty string for a missing argument: with no command at all, this falls
        // through to usage, and an omitted optional path tells the functions to use their default
        // name.
        const QString command = args.value(0);
        if (command == QLatin1String("keygen") && args.size() == 2)
            return keygen(args.at(1));
        if (command == QLatin1String("manifest") && args.size() == 4)
            return manifest(args.at(1), args.at(2), args.at(3));
        if (command == QLatin1String("verify-manifest") && (args.size() == 3 || args.size() == 4))
            return verifyManifest(args.at(1), args.at(2), args.value(3));
        if (command == QLatin1String("sign") && (args.size() == 3 || args.size() == 4))
            return sign(args.at(1), args.at(2), args.value(3));
        if (command == QLatin1String("verify") && (args.size() == 3 || args.size() == 4))
            return verify(args.at(1), args.at(2), args.value(3));
        return usage();
    } catch (const Failure &f) {
        std::fprintf(stderr, "rainledger-sign: %s\n", f.message.toLocal8Bit().constData());
        return f.code;
    }
}
