#include "ExportWriter.h"

#include "Gbk.h"

namespace {
constexpr qsizetype kFlushSize = 1 << 20;
}

ExportWriter::ExportWriter(const QString& path)
    : m_file(path) {
    m_open = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    m_buffer.reserve(kFlushSize + 4096);
}

void ExportWriter::Write(QStringView phrase) {
    if (phrase.isEmpty())
        return;
    Gbk::EncodeAppend(phrase, m_buffer);
    m_buffer.append("\r\n", 2);
    if (m_buffer.size() >= kFlushSize)
        Flush();
}

void ExportWriter::Flush() {
    if (m_open && !m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_buffer.resize(0);
}

bool ExportWriter::Finish() {
    Flush();
    if (!m_open)
        return false;
    m_file.close();
    return !m_failed && m_file.error() == QFileDevice::NoError;
}
