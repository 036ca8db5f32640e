#include "ExportWriter.h"

#include "Gbk.h"

namespace {

constexpr qsizetype kBufferSize = 1 << 20;

// The most bytes one UTF-16 code unit takes: two in GBK, three in UTF-8.
constexpr qsizetype kMaxBytesPerUnit = 3;

} // namespace

ExportWriter::ExportWriter(QIODevice& device, Encoding encoding, Layout layout)
    : m_device(device)
    , m_encoding(layout == Layout::Csv ? Encoding::Utf8 : encoding)
    , m_layout(layout)
    , m_buffer(new char[kBufferSize])
    , m_capacity(kBufferSize)
{
    if (m_layout == Layout::Csv) {
        std::copy_n("\xEF\xBB\xBF", 3, m_buffer.get());
        m_used = 3;
        Append(kHeader);
    }
}

void ExportWriter::Write(QStringView phrase)
{
    if (phrase.isEmpty())
        return;
    if (m_layout == Layout::Csv && (phrase.contains(u',') || phrase.contains(u'"') ||
                                    phrase.contains(u'\r') || phrase.contains(u'\n'))) {
        QString quoted = phrase.toString();
        quoted.replace(u'"', QStringLiteral("\"\""));
        Append(u'"' + quoted + u'"');
        return;
    }
    Append(phrase);
}

void ExportWriter::Append(QStringView phrase)
{
    const qsizetype needed = kMaxBytesPerUnit * phrase.size() + 2;
    if (m_used + needed > m_capacity) {
        Flush();
        if (needed > m_capacity) {
            m_buffer.reset(new char[needed]);
            m_capacity = needed;
        }
    }
    char* dst = m_buffer.get() + m_used;
    if (m_encoding == Encoding::Gbk) {
        dst = Gbk::EncodeTo(phrase, dst);
    } else {
        const QByteArray utf8 = phrase.toUtf8();
        dst = std::copy(utf8.cbegin(), utf8.cend(), dst);
    }
    *dst++ = '\r';
    *dst++ = '\n';
    m_used = dst - m_buffer.get();
}

void ExportWriter::Flush()
{
    if (m_used > 0 && m_device.write(m_buffer.get(), m_used) != m_used)
        m_failed = true;
    m_used = 0;
}

bool ExportWriter::Finish()
{
    Flush();
    return !m_failed;
}
