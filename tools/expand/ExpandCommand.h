#pragma once

#include "ExpansionEngine.h"
#include "ExportWriter.h"
#include "RegionChoice.h"
#include "ResultExport.h"
#include "StructureOptions.h"

#include <QString>
#include <QStringList>

#include <optional>

// qrvn-expand: the expansion of the main window for whole files, without widgets.
class ExpandCommand {
public:
    static constexpr int kBadInput = 2;
    static constexpr int kWriteFailed = 1;

    // Parses the arguments (program name first). On bad input returns nothing and sets error.
    static std::optional<ExpandCommand> Parse(const QStringList& arguments, QString& error,
                                              bool& helpShown);

    // Expands and writes; returns the exit status, setting error on failure.
    int Run(QString& error) const;

private:
    int RunStructure(QString& error) const;

    QStringList m_keywords;
    QStringList m_templates;
    RegionChoice m_region;
    ExpansionOptions m_options;
    ExportWriter::Encoding m_encoding = ExportWriter::Encoding::Gbk;
    ResultExport::Format m_format = ResultExport::Format::Txt;
    QString m_output; // empty: standard output
    std::optional<StructureOptions> m_structure;
};
