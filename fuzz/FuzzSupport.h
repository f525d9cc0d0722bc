#pragma once
// Shared by the fuzz targets: a QCoreApplication for the whole run (resources, codecs), and the
// rule that a thrown RlError is an answer, not a fault.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>

inline void EnsureFuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

inline QByteArray FuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A scratch folder in memory where the system has one: targets that go through files are
// bound by the disk otherwise.
inline QString FuzzScratchTemplate()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/rlfuzz-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/rlfuzz-XXXXXX");
}
