#pragma once

#include "ExportWriter.h"
#include "FileReplacer.h"
#include "OriginNames.h"
#include "StructureOptions.h"
#include "StructurePlanner.h"
#include "XlsxExport.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>

// Writes a run's phrases as the plans, units and keywords an ad platform's bulk import reads: a
// sheet in the layout the options choose, as UTF-8 CSV with a byte-order mark or as an XLSX
// workbook, by the same file rules as every other export. Phrases come in list order with their
// origins; the planner groups and names them.
class StructureExport {
public:
    enum class Format { Csv, Xlsx };

    // The columns of a layout's sheet.
    static QStringList Header(StructureOptions::Layout layout);
    // What the layout's platform takes: name and keyword lengths.
    static StructurePlanner::Limits Limits(StructureOptions::Layout layout);

    // Tokens are below tokenLimit; recall finds the phrase and origin of an earlier token.
    StructureExport(const QString& path, Format format, const StructureOptions& options,
                    OriginNames names, StructurePlanner::Recall recall, std::uint64_t tokenLimit,
                    std::uint64_t expectedRows = 0);
    ~StructureExport();
    StructureExport(const StructureExport&) = delete;
    StructureExport& operator=(const StructureExport&) = delete;

    // False when the file cannot be created. A CSV sheet goes to device instead when one is given
    // (standard output).
    bool Open(QIODevice* device = nullptr);
    void Add(QStringView phrase, const RowOrigin& origin, std::uint64_t token);
    // Writes what is left; false when anything failed (a regular file is then left as it was).
    bool Finish();

    qsizetype Keywords() const { return m_keywords; }
    qsizetype Repeats() const { return m_planner.Repeats(); }
    qsizetype TooLong() const { return m_planner.TooLong(); }
    // What the user is told of the keywords left out, a line each; empty when none was.
    static QString Note(qsizetype repeats, qsizetype tooLong);

private:
    void Row(std::span<const QStringView> cells);
    void MicrosoftRows(const StructurePlanner::Placement& placement, QStringView phrase);

    QString m_path;
    Format m_format;
    StructureOptions m_options;
    StructurePlanner m_planner;
    std::optional<FileReplacer> m_file;
    std::optional<ExportWriter> m_csv;
    std::optional<XlsxExport> m_xlsx;
    qsizetype m_keywords = 0;
    // The texts every keyword row of the layout carries.
    QString m_match;
    QString m_status;
};
