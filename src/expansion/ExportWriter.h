#pragma once

#include <QIODevice>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <span>

// Streams phrases to an open device, one a line with CR LF, in large writes. Export files are
// GBK; UTF-8 is there for the command-line tool. As CSV, the file is UTF-8 with a byte-order
// mark and a header row ("关键词", or the columns given), and a field holding a comma, a quote or
// a line break is quoted, as the upload tools of the ad platforms read it.
class ExportWriter {
public:
    enum class Encoding { Gbk, Utf8 };
    enum class Layout { Lines, Csv };

    static inline const QString kHeader = QStringLiteral("关键词");

    explicit ExportWriter(QIODevice& device, Encoding encoding = Encoding::Gbk,
                          Layout layout = Layout::Lines, const QStringList& header = {kHeader});

    // Empty phrases are skipped.
    void Write(QStringView phrase);
    // A line of CSV fields, empty ones included.
    void WriteRow(std::span<const QStringView> fields);

    // For a phrase put together from encoded pieces: Encode() encodes a text as Write() would,
    // to dst with room for kMaxBytesPerUnit bytes a unit, without quotes or line end; Quoted()
    // tells whether Write() puts a phrase in quotes, which such a phrase must not need.
    // BeginLine() gives room for that many bytes, EndLine() ends the phrase's line at end.
    static constexpr qsizetype kMaxBytesPerUnit = 3;
    char* Encode(QStringView text, char* dst) const;
    bool Quoted(QStringView phrase) const;
    char* BeginLine(qsizetype bytes);
    void EndLine(char* end);
    // Writes what is buffered; false when anything failed to write.
    bool Finish();

private:
    // Apart, so that the common path builds no string.
    Q_DECL_COLD_FUNCTION Q_NEVER_INLINE static QString QuotedField(QStringView field);
    void Append(QStringView text);
    void Flush();

    QIODevice& m_device;
    Encoding m_encoding;
    Layout m_layout;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity;
    qsizetype m_used = 0;
    qint64 m_synced = 0; // bytes handed to the disk already
    bool m_failed = false;
};
