#pragma once

#include <QIODevice>
#include <QStringView>

#include <memory>

// Streams phrases to an open device, one a line with CR LF, in large writes. Export files are
// GBK; UTF-8 is there for the command-line tool.
class ExportWriter {
public:
    enum class Encoding { Gbk, Utf8 };

    explicit ExportWriter(QIODevice& device, Encoding encoding = Encoding::Gbk);

    // Empty phrases are skipped.
    void Write(QStringView phrase);
    // Writes what is buffered; false when anything failed to write.
    bool Finish();

private:
    void Flush();

    QIODevice& m_device;
    Encoding m_encoding;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity;
    qsizetype m_used = 0;
    bool m_failed = false;
};
