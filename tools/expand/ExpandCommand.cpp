#include "ExpandCommand.h"

#include "XlsxExport.h"

#include "ExpansionEngine.h"
#include "FileReplacer.h"
#include "IniFile.h"
#include "KeywordImport.h"
#include "TemplateStore.h"
#include "TextRules.h"

#include <QCommandLineParser>
#include <QFile>

#include <cstdio>
#include <limits>

namespace {

const char* kDescription =
    "Expands main keywords into long-tail phrases, as the assistant's main window does.\n"
    "\n"
    "Every keyword yields itself, then one phrase per template: \"+\" and spaces are removed,\n"
    "\"主词\" becomes the keyword and \"地域\" the region. With the region switch on and a whole\n"
    "country or province chosen, a template with \"地域\" yields one phrase per province or per\n"
    "city of that province.\n"
    "\n"
    "The keyword file is read like the window's import (TXT or CSV with a lower-case extension;\n"
    "UTF-8 / UTF-16 with a byte-order mark, UTF-8 without one, else GBK; one keyword a line),\n"
    "except that there is no 500-line limit. Results are written one a line with CR LF, not cut to "
    "511 characters.\n"
    "Exit status: 0 done, 2 bad input (nothing is written), 1 the output could not be created or\n"
    "written (a full disk, a closed pipe); an output file is then left as it was.";

} // namespace

std::optional<ExpandCommand> ExpandCommand::Parse(const QStringList& arguments, QString& error,
                                                  bool& helpShown)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    const QCommandLineOption help({u"h"_qs, u"help"_qs}, u"Shows this help."_qs);
    const QCommandLineOption keywords(
        u"keywords"_qs, u"The main keywords, one a line (.txt or .csv)."_qs, u"FILE"_qs);
    const QCommandLineOption templ(
        u"template"_qs,
        u"A template such as 主词+怎么样 or 地域+主词+哪家强. Repeatable; "
        "used in the order given, after those of --templates."_qs,
        u"T"_qs);
    const QCommandLineOption templates(
        u"templates"_qs,
        u"An INI file of templates (GBK, [Section] then 1=…, 2=…, as template.ini or "
        "custom_template.ini): every entry of every section, in file order."_qs,
        u"FILE.ini"_qs);
    const QCommandLineOption province(
        u"province"_qs, u"Region: a province such as 江苏 (default 全国, the whole country)."_qs,
        u"P"_qs);
    const QCommandLineOption city(u"city"_qs,
                                  u"Region: one city of the --province, such as 南京."_qs, u"C"_qs);
    const QCommandLineOption noRegion(
        u"no-region"_qs, u"Turns the region switch off: \"地域\" takes the chosen city, or "
                         "vanishes when none is chosen."_qs);
    const QCommandLineOption encoding(
        u"encoding"_qs, u"Output encoding: gbk (default) or utf-8."_qs, u"gbk|utf-8"_qs, u"gbk"_qs);
    const QCommandLineOption output(u"output"_qs, u"Output file (default: standard output)."_qs,
                                    u"FILE"_qs);
    const QCommandLineOption dedupe(
        u"dedupe"_qs, u"Drops a phrase equal to an earlier one (the first is kept)."_qs);
    const QCommandLineOption maxLength(u"max-length"_qs,
                                       u"Drops phrases of more than N characters."_qs, u"N"_qs);
    const QCommandLineOption format(
        u"format"_qs,
        u"txt (default; one phrase a line in --encoding), csv (UTF-8 with a byte-order mark and "
        "a header row 关键词) or xlsx (a workbook, needs --output)."_qs,
        u"txt|csv|xlsx"_qs, u"txt"_qs);
    parser.addOptions({help, keywords, templ, templates, province, city, noRegion, encoding, output,
                       dedupe, maxLength, format});

    helpShown = false;
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        helpShown = true;
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = u"unexpected argument: "_qs + parser.positionalArguments().first();
        return std::nullopt;
    }

    ExpandCommand command;
    if (!parser.isSet(keywords)) {
        error = u"--keywords FILE is required"_qs;
        return std::nullopt;
    }
    const auto imported =
        KeywordImport::ReadFile(parser.value(keywords), std::numeric_limits<qsizetype>::max());
    if (imported.status != KeywordImport::Status::Ok) {
        error = KeywordImport::MessageText(imported.status) + u": "_qs + parser.value(keywords);
        if (imported.status == KeywordImport::Status::NotText)
            error += u", line %1"_qs.arg(imported.badLine);
        return std::nullopt;
    }
    // The keyword box text goes through the same split as the window's.
    command.m_keywords = ExpansionEngine::SplitKeywords(TextRules::Trimmed(imported.BoxText()));

    if (parser.isSet(templates)) {
        const QString path = parser.value(templates);
        if (!QFile::exists(path)) {
            error = u"template file not found: "_qs + path;
            return std::nullopt;
        }
        const IniFile ini(path);
        for (const QString& section : ini.Sections())
            command.m_templates += ini.NumberedSection(section, TemplateStore::kTemplateBuffer);
    }
    command.m_templates += parser.values(templ);
    if (command.m_templates.isEmpty()) {
        error = u"no template: give --template or --templates"_qs;
        return std::nullopt;
    }

    if (parser.isSet(city) && !parser.isSet(province)) {
        error = u"--city needs --province"_qs;
        return std::nullopt;
    }
    const QString chosenProvince = parser.isSet(province) ? parser.value(province) : u"全国"_qs;
    const QString chosenCity = parser.isSet(city) ? parser.value(city) : chosenProvince;
    const auto region = RegionChoice::ForSelection(chosenProvince, chosenCity);
    if (!region) {
        error = parser.isSet(city) && RegionChoice::ForSelection(chosenProvince, chosenProvince)
                    ? u"city %1 is not in %2"_qs.arg(chosenCity, chosenProvince)
                    : u"unknown province: "_qs + chosenProvince;
        return std::nullopt;
    }
    command.m_region = *region;
    command.m_region.enabled = !parser.isSet(noRegion);

    const QString enc = parser.value(encoding).toLower();
    if (enc == u"gbk")
        command.m_encoding = ExportWriter::Encoding::Gbk;
    else if (enc == u"utf-8" || enc == u"utf8")
        command.m_encoding = ExportWriter::Encoding::Utf8;
    else {
        error = u"unknown encoding: "_qs + parser.value(encoding);
        return std::nullopt;
    }
    command.m_output = parser.value(output);

    command.m_options.dedupe = parser.isSet(dedupe);
    if (parser.isSet(maxLength)) {
        bool ok = false;
        command.m_options.maxLength = parser.value(maxLength).toInt(&ok);
        if (!ok || command.m_options.maxLength < 1) {
            error = u"--max-length takes a number of at least 1: "_qs + parser.value(maxLength);
            return std::nullopt;
        }
    }
    const QString fmt = parser.value(format).toLower();
    if (fmt == u"txt") {
        command.m_format = ResultExport::Format::Txt;
    } else if (fmt == u"csv") {
        command.m_format = ResultExport::Format::Csv;
    } else if (fmt == u"xlsx") {
        command.m_format = ResultExport::Format::Xlsx;
        if (command.m_output.isEmpty()) {
            error = u"--format xlsx needs --output FILE"_qs;
            return std::nullopt;
        }
    } else {
        error = u"unknown format: "_qs + parser.value(format);
        return std::nullopt;
    }
    return command;
}

int ExpandCommand::Run(QString& error) const
{
    const auto generate = [this](const auto& write) {
        return ExpansionEngine::Generate(
            m_keywords, m_templates, m_region,
            [&](QStringView phrase) {
                write(phrase);
                return true;
            },
            {}, m_options);
    };
    if (m_format == ResultExport::Format::Xlsx) {
        XlsxExport workbook(m_output);
        if (!workbook.Open()) {
            error = u"cannot create "_qs + m_output;
            return kWriteFailed;
        }
        const auto outcome = generate([&](QStringView phrase) { workbook.Write(phrase); });
        if (outcome != ExpansionEngine::Outcome::Completed || !workbook.Finish()) {
            error = u"cannot write "_qs + m_output;
            return kWriteFailed;
        }
        return 0;
    }

    const auto expand = [&](QIODevice& device) {
        ExportWriter writer(device, m_encoding,
                            m_format == ResultExport::Format::Csv ? ExportWriter::Layout::Csv
                                                                  : ExportWriter::Layout::Lines);
        const auto outcome =
            ExpansionEngine::Write(m_keywords, m_templates, m_region, writer, m_options);
        return writer.Finish() && outcome == ExpansionEngine::Outcome::Completed;
    };

    if (m_output.isEmpty()) {
        QFile out;
        // What stays in the buffers shows its failure (a full disk, a closed pipe) only when it
        // is handed on, so the flush is checked as well.
        if (!out.open(stdout, QIODevice::WriteOnly) || !expand(out) || !out.flush()) {
            error = u"cannot write to standard output"_qs;
            return kWriteFailed;
        }
        return 0;
    }
    // A failed run leaves no half-written file behind, and an older file as it was.
    FileReplacer out(m_output);
    if (!out.Open()) {
        error = u"cannot create "_qs + m_output;
        return kWriteFailed;
    }
    if (!expand(out.Device())) {
        out.Cancel();
        error = u"cannot write "_qs + m_output;
        return kWriteFailed;
    }
    if (!out.Commit()) {
        error = u"cannot write "_qs + m_output;
        return kWriteFailed;
    }
    return 0;
}
