#pragma once
// File helpers of the own-formula tests: bytes in and out, and lines as the program writes them
// (GBK, CR LF).
#include "common/TextFile.h"

#include <QFile>
#include <QStringList>
#include <QTest>

inline QByteArray GbkLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += ToGbk(l) + "\r\n";
    return out;
}

inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}
