#pragma once
// The one save path: every file the program writes goes through it. The content is written
// under a temporary name beside the file and renamed over it only when every write, the flush
// and the sync succeeded, so a full disk or a crash leaves the old file as it was, and a failed
// save is reported, never taken for success.
#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <memory>

class SaveWriter;

// "%1" the file as shown to the user, "%2" why the save failed.
inline const QString SaveFailedMessage = QStringLiteral("无法写入文件“%1”：%2");

class SaveTarget
{
  public:
    // Checks the name (CheckOutputName, ResolveOutputFile: a regular file or a new name; a folder,
    // FIFO or device is refused before anything is touched) and opens the temporary file. Throws
    // RlError built from message when the name is refused or the file cannot be created.
    explicit SaveTarget(const QString &path, QString message = SaveFailedMessage);
    ~SaveTarget(); // an uncommitted save is discarded, the old file stays
    SaveTarget(const SaveTarget &) = delete;
    SaveTarget &operator=(const SaveTarget &) = delete;

    // Where the content goes: every write is checked to the last byte (a writer such as a PDF or
    // image writer never looks at what a write returned).
    QIODevice &device();
    // The file that is replaced: the path, or the final target of a link.
    const QString &target() const { return m_target; }

    void write(const QByteArray &bytes); // throws RlError when it fails
    // Flushes and syncs what was written and checks that every write reached the disk; throws
    // RlError (and discards the save) when one did not.
    void finish();
    // finish(), then the rename over the file; throws RlError when anything fails.
    void commit();
    // Discards the save and throws RlError with why.
    [[noreturn]] void fail(const QString &why);

  private:
    QSaveFile m_file;
    std::unique_ptr<SaveWriter> m_writer;
    QString m_target;
    QString m_shown;
    QString m_message;
};

// Saves bytes as one file through SaveTarget; returns the file written (a link's target).
QString SaveFileBytes(const QString &path, const QByteArray &bytes,
                      const QString &message = SaveFailedMessage);
