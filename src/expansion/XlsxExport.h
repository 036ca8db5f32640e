#pragma once

#include <QString>
#include <QStringView>

struct lxw_workbook;
struct lxw_worksheet;

// Streams phrases into an XLSX workbook, one a row under a header row "关键词", in the writer's
// constant-memory mode: rows go to disk as they come, so a run of millions of phrases needs a
// few megabytes. A sheet takes at most a spreadsheet's 1,048,576 rows; more phrases continue on
// further sheets. The workbook is built beside the target and replaces it only when complete.
class XlsxExport {
public:
    static constexpr int kRowsPerSheet = 1048576;

    explicit XlsxExport(QString path);
    ~XlsxExport();
    XlsxExport(const XlsxExport&) = delete;
    XlsxExport& operator=(const XlsxExport&) = delete;

    // False when the workbook cannot be started.
    bool Open();
    // Empty phrases are skipped.
    void Write(QStringView phrase);
    // Writes the workbook and puts it in place; false when anything failed (the target is then
    // left as it was).
    bool Finish();

private:
    bool NewSheet();

    QString m_path;
    QString m_partPath;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    int m_sheets = 0;
    int m_row = 0;
    bool m_failed = false;
};
