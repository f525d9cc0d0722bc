#include "common/SaveFile.h"

#include "common/Error.h"
#include "common/FileChecks.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// Gathers what is written into pieces and writes each piece to the unbuffered file to its last
// byte: a short write (the disk filled up halfway) is retried, so the next one reports why, and
// the first failure is kept for finish().
class SaveWriter : public QIODevice
{
  public:
    explicit SaveWriter(QFileDevice &file) : m_file(file)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    QString failure;

    bool drain()
    {
        const bool ok = writeOut(m_pending.constData(), m_pending.size());
        m_pending.clear();
        return ok;
    }
    bool seek(qint64 pos) override { return drain() && m_file.seek(pos) && QIODevice::seek(pos); }
    qint64 size() const override { return m_file.size() + m_pending.size(); }

  protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        if (!failure.isEmpty())
            return -1;
        if (m_pending.size() + len < kPiece) {
            m_pending.append(data, qsizetype(len));
            return len;
        }
        // A large write goes out as it is, not through a copy.
        return drain() && writeOut(data, len) ? len : -1;
    }

  private:
    bool writeOut(const char *data, qint64 len)
    {
        qint64 done = 0;
        while (failure.isEmpty() && done < len) {
            const qint64 n = m_file.write(data + done, len - done);
            if (n <= 0)
                failure = WriteErrorText(m_file);
            else
                done += n;
        }
        return failure.isEmpty();
    }

    static constexpr qsizetype kPiece = 64 * 1024;
    QFileDevice &m_file;
    QByteArray m_pending;
};

SaveTarget::SaveTarget(const QString &path, QString message)
    : m_shown(QDir::toNativeSeparators(path)), m_message(std::move(message))
{
    CheckOutputName(path);
    m_target = ResolveOutputFile(path);
    m_file.setFileName(m_target);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw RlError(m_message.arg(m_shown, WriteErrorText(m_file)));
    m_writer = std::make_unique<SaveWriter>(m_file);
}

SaveTarget::~SaveTarget()
{
    m_writer.reset();
    if (m_file.isOpen())
        m_file.cancelWriting();
}

QIODevice &SaveTarget::device()
{
    return *m_writer;
}

void SaveTarget::fail(const QString &why)
{
    if (m_file.isOpen())
        m_file.cancelWriting();
    throw RlError(m_message.arg(m_shown, why));
}

void SaveTarget::write(const QByteArray &bytes)
{
    if (m_writer->write(bytes) != bytes.size() || !m_writer->drain())
        fail(m_writer->failure);
}

void SaveTarget::finish()
{
    if (!m_writer->drain())
        fail(m_writer->failure);
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        fail(WriteErrorText(m_file));
#ifdef Q_OS_UNIX
    // Some file systems report a lost write only here; one that cannot sync has nothing to lose.
    if (::fsync(m_file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) {
        const int err = errno;
        fail(err == ENOSPC ? QStringLiteral("磁盘空间不足") : QString::fromLocal8Bit(std::strerror(err)));
    }
#endif
}

void SaveTarget::commit()
{
    finish();
    // The name is checked once more: a FIFO or device put there meanwhile is never replaced.
    try {
        ResolveOutputFile(m_target);
    } catch (const RlError &) {
        m_file.cancelWriting();
        throw;
    }
    if (!m_file.commit())
        throw RlError(m_message.arg(m_shown, WriteErrorText(m_file)));
}

QString SaveFileBytes(const QString &path, const QByteArray &bytes, const QString &message)
{
    SaveTarget save(path, message);
    save.write(bytes);
    save.commit();
    return save.target();
}
