#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringView>

// Streams phrases into a GBK file with CR LF line ends, in large writes.
class ExportWriter {
public:
    explicit ExportWriter(const QString& path);
    bool IsOpen() const { return m_open; }
    // Empty phrases are skipped.
    void Write(QStringView phrase);
    // Flushes and closes; false when anything failed to write.
    bool Finish();

private:
    void Flush();

    QFile m_file;
    QByteArray m_buffer;
    bool m_open = false;
    bool m_failed = false;
};
