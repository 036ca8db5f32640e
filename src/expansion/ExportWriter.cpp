#include "ExportWriter.h"

#include "Gbk.h"
#include "Utf8.h"

#include <QFileDevice>

#include <algorithm>
#include <cstdint>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace {

constexpr qsizetype kBufferSize = 1 << 20;
static_assert(ExportWriter::kMaxBytesPerUnit ==
              std::max(Gbk::kMaxBytesPerUnit, Utf8::kMaxBytesPerUnit));

bool NeedsQuotes(QStringView phrase)
{
    // A comma, a quote, CR and LF all lie below 64, so one mask finds them without a branch.
    constexpr std::uint64_t kSpecial =
        (1ull << ',') | (1ull << '"') | (1ull << '\r') | (1ull << '\n');
    std::uint64_t hit = 0;
    for (const QChar c : phrase)
        hit |= c.unicode() < 64 ? (kSpecial >> c.unicode()) & 1 : 0;
    return hit != 0;
}

} // namespace

ExportWriter::ExportWriter(QIODevice& device, Encoding encoding, Layout layout,
                           const QStringList& header)
    : m_device(device)
    , m_encoding(layout == Layout::Csv ? Encoding::Utf8 : encoding)
    , m_layout(layout)
    , m_buffer(new char[kBufferSize])
    , m_capacity(kBufferSize)
{
    if (m_layout == Layout::Csv) {
        std::copy_n("\xEF\xBB\xBF", 3, m_buffer.get());
        m_used = 3;
        std::vector<QStringView> fields(header.begin(), header.end());
        WriteRow(fields);
    }
}

void ExportWriter::Write(QStringView phrase)
{
    if (phrase.isEmpty())
        return;
    if (Quoted(phrase))
        Append(QuotedField(phrase));
    else
        Append(phrase);
}

void ExportWriter::WriteRow(std::span<const QStringView> fields)
{
    // Room for every field quoted, each of its units a quote doubled, and the commas.
    qsizetype room = qsizetype(fields.size());
    for (const QStringView field : fields)
        room += 2 * kMaxBytesPerUnit * (field.size() + 1);
    char* out = BeginLine(room);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            *out++ = ',';
        out = Quoted(fields[i]) ? Encode(QuotedField(fields[i]), out) : Encode(fields[i], out);
    }
    EndLine(out);
}

bool ExportWriter::Quoted(QStringView phrase) const
{
    return m_layout == Layout::Csv && NeedsQuotes(phrase);
}

char* ExportWriter::Encode(QStringView text, char* dst) const
{
    return m_encoding == Encoding::Gbk ? Gbk::EncodeTo(text, dst) : Utf8::EncodeTo(text, dst);
}

QString ExportWriter::QuotedField(QStringView field)
{
    QString quoted = field.toString();
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

void ExportWriter::Append(QStringView phrase)
{
    EndLine(Encode(phrase, BeginLine(kMaxBytesPerUnit * phrase.size())));
}

char* ExportWriter::BeginLine(qsizetype bytes)
{
    const qsizetype needed = bytes + 2;
    if (m_used + needed > m_capacity) {
        Flush();
        if (needed > m_capacity) {
            m_buffer.reset(new char[needed]);
            m_capacity = needed;
        }
    }
    return m_buffer.get() + m_used;
}

void ExportWriter::EndLine(char* end)
{
    *end++ = '\r';
    *end++ = '\n';
    m_used = end - m_buffer.get();
}

void ExportWriter::Flush()
{
    if (m_used > 0 && m_device.write(m_buffer.get(), m_used) != m_used)
        m_failed = true;
    m_used = 0;
#ifdef Q_OS_LINUX
    // The disk starts on what is written while the rest is made, so that the sync that ends a
    // durable write waits for the last pieces only. A pipe or a device refuses; that is fine.
    auto* file = qobject_cast<QFileDevice*>(&m_device);
    if (file && !m_failed && !file->flush())
        m_failed = true;
    if (file && !m_failed) {
        const qint64 end = file->pos();
        ::sync_file_range(file->handle(), m_synced, end - m_synced, SYNC_FILE_RANGE_WRITE);
        m_synced = end;
    }
#endif
}

bool ExportWriter::Finish()
{
    Flush();
    return !m_failed;
}
