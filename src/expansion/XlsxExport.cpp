#include "XlsxExport.h"

#include "Utf8.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

XlsxExport::XlsxExport(const QString& path, const QString& sheetName, const QStringList& header)
    : m_target(path)
    , m_sheetName(sheetName)
    , m_header(header)
{
}

XlsxExport::~XlsxExport()
{
    if (m_workbook)
        workbook_close(m_workbook);
    m_target.Cancel();
}

bool XlsxExport::Open()
{
    // The target first: a run of millions of rows should not end in "cannot create".
    if (!m_target.Open())
        return false;
    // A name of its own for every export, so two exports never write the same scratch file.
    m_part = std::make_unique<QTemporaryFile>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("qrvn-XXXXXX.xlsx")));
    if (!m_part->open())
        return false;
    m_part->close();
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    m_workbook = workbook_new_opt(QFile::encodeName(m_part->fileName()).constData(), &options);
    return m_workbook && NewSheet();
}

bool XlsxExport::NewSheet()
{
    ++m_sheets;
    const QByteArray name =
        (m_sheets == 1 ? m_sheetName : m_sheetName + QString::number(m_sheets)).toUtf8();
    m_sheet = workbook_add_worksheet(m_workbook, name.constData());
    m_row = 0;
    if (!m_sheet)
        return false;
    const std::vector<QStringView> header(m_header.begin(), m_header.end());
    WriteRow(header);
    return !m_failed;
}

void XlsxExport::Write(QStringView phrase)
{
    if (!phrase.isEmpty())
        WriteRow({&phrase, 1});
}

void XlsxExport::WriteRow(std::span<const QStringView> cells)
{
    if (!m_sheet || m_failed)
        return;
    if (m_row == kRowsPerSheet && !NewSheet()) {
        m_failed = true;
        return;
    }
    for (size_t column = 0; column < cells.size(); ++column) {
        const QStringView cell = cells[column];
        if (cell.isEmpty())
            continue;
        m_cell.resize(Utf8::kMaxBytesPerUnit * cell.size() + 1);
        *Utf8::EncodeTo(cell, m_cell.data()) = '\0';
        if (worksheet_write_string(m_sheet, lxw_row_t(m_row), lxw_col_t(column), m_cell.constData(),
                                   nullptr) != LXW_NO_ERROR)
            m_failed = true;
    }
    ++m_row;
}

bool XlsxExport::Finish()
{
    if (!m_workbook)
        return false;
    const lxw_error closed = workbook_close(m_workbook);
    m_workbook = nullptr;
    if (m_failed || closed != LXW_NO_ERROR || !CopyPartToTarget()) {
        m_target.Cancel();
        return false;
    }
    return m_target.Commit();
}

bool XlsxExport::CopyPartToTarget()
{
    if (!m_part->open())
        return false;
    QIODevice& out = m_target.Device();
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = m_part->read(block.data(), block.size());
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (out.write(block.constData(), n) != n)
            return false;
    }
}
