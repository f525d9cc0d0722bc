#pragma once
// Shared by the fuzz targets: a QCoreApplication for the whole run (resources, codecs), and the
// rule that a thrown RlError is an answer, not a fault.
#include <QByteArray>
#include <QCoreApplication>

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
