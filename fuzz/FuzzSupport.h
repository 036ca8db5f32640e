#pragma once

// Shared by the fuzz targets: a failed property ends the run with a message, in the fuzzing build
// (where libFuzzer keeps the input) and in the replay build (where the test fails).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace Fuzz {

inline QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A folder for the files one target works with, kept for the whole run, in the temporary folder
// (scripts/fuzz.sh points TMPDIR at memory, since every input is written out).
inline QString Scratch()
{
    static const std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("qrvn-fuzz-XXXXXX")));
    FUZZ_CHECK(dir->isValid());
    return dir->path();
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

} // namespace Fuzz
