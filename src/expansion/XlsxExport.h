#pragma once

#include "ExportWriter.h"
#include "FileReplacer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <span>

class QTemporaryFile;
struct lxw_workbook;
struct lxw_worksheet;

// Streams phrases into an XLSX workbook, one a row under a header row ("关键词", or the columns
// given), in the writer's constant-memory mode: rows go to disk as they come, so a run of millions
// of phrases needs a few megabytes. A sheet takes at most a spreadsheet's 1,048,576 rows; more
// rows continue on further sheets under the same header. The workbook is built in a temporary
// file of its own and then written to the target by the same rules as every other export
// (FileReplacer).
class XlsxExport {
public:
    static constexpr int kRowsPerSheet = 1048576;

    explicit XlsxExport(const QString& path, const QString& sheetName = ExportWriter::kHeader,
                        const QStringList& header = {ExportWriter::kHeader});
    ~XlsxExport();
    XlsxExport(const XlsxExport&) = delete;
    XlsxExport& operator=(const XlsxExport&) = delete;

    // False when the target or the workbook cannot be created.
    bool Open();
    // Empty phrases are skipped.
    void Write(QStringView phrase);
    // A row of cells; an empty cell is left blank.
    void WriteRow(std::span<const QStringView> cells);
    // Writes the workbook to the target; false when anything failed (a regular file is then left
    // as it was).
    bool Finish();

private:
    bool NewSheet();
    bool CopyPartToTarget();

    FileReplacer m_target;
    QString m_sheetName;
    QStringList m_header;
    QByteArray m_cell; // a cell's text as UTF-8, ended by a zero
    std::unique_ptr<QTemporaryFile> m_part;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    int m_sheets = 0;
    int m_row = 0;
    bool m_failed = false;
};
