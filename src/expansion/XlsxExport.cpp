#include "XlsxExport.h"

#include "ExportWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <filesystem>
#include <system_error>

XlsxExport::XlsxExport(QString path)
    : m_path(std::move(path))
{
    const QFileInfo target(m_path);
    m_partPath = target.dir().filePath(QStringLiteral(".%1.part").arg(target.fileName()));
}

XlsxExport::~XlsxExport()
{
    if (m_workbook) {
        workbook_close(m_workbook);
        QFile::remove(m_partPath);
    }
}

bool XlsxExport::Open()
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    m_workbook = workbook_new_opt(QFile::encodeName(m_partPath).constData(), &options);
    return m_workbook && NewSheet();
}

bool XlsxExport::NewSheet()
{
    ++m_sheets;
    const QByteArray name = m_sheets == 1
                                ? ExportWriter::kHeader.toUtf8()
                                : (ExportWriter::kHeader + QString::number(m_sheets)).toUtf8();
    m_sheet = workbook_add_worksheet(m_workbook, name.constData());
    m_row = 0;
    if (!m_sheet)
        return false;
    Write(ExportWriter::kHeader);
    return !m_failed;
}

void XlsxExport::Write(QStringView phrase)
{
    if (phrase.isEmpty() || !m_sheet || m_failed)
        return;
    if (m_row == kRowsPerSheet && !NewSheet()) {
        m_failed = true;
        return;
    }
    const QByteArray utf8 = phrase.toUtf8();
    if (worksheet_write_string(m_sheet, lxw_row_t(m_row), 0, utf8.constData(), nullptr) !=
        LXW_NO_ERROR)
        m_failed = true;
    ++m_row;
}

bool XlsxExport::Finish()
{
    if (!m_workbook)
        return false;
    const lxw_error closed = workbook_close(m_workbook);
    m_workbook = nullptr;
    if (m_failed || closed != LXW_NO_ERROR) {
        QFile::remove(m_partPath);
        return false;
    }
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(m_partPath).toStdString(),
                            QFile::encodeName(m_path).toStdString(), error);
    if (error) {
        QFile::remove(m_partPath);
        return false;
    }
    return true;
}
