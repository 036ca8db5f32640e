#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QTest>

// Reading and writing the files a test sets up or checks, byte for byte.
namespace TestFiles {

// The file's bytes, or nothing when it cannot be read.
inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates or truncates the file with exactly these bytes; fails the test otherwise.
inline void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Expected GBK bytes, encoded by ICU rather than by the code under test.
inline QByteArray IcuGbk(const QString& text)
{
    QStringEncoder gbk("GBK");
    return gbk.encode(text);
}

} // namespace TestFiles
