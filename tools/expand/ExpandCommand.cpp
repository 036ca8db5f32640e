#include "ExpandCommand.h"

#include "StructureExport.h"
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
    "\n"
    "With --structure the results become the plans, units and keywords of an ad platform's bulk\n"
    "import: cn (the column sheet of the Chinese platforms' editors), google (Google Ads Editor)\n"
    "or microsoft (a Microsoft Advertising bulk file). A keyword appears once in a unit: a repeat\n"
    "is dropped, and so is a keyword longer than the platform takes; both are counted on stderr.\n"
    "\n"
    "Exit status: 0 done, 2 bad input (nothing is written), 1 the output could not be created or\n"
    "written (a full disk, a closed pipe); an output file is then left as it was.";

// The flag of each structure choice, for the messages about it.
QString FlagOf(StructureOptions::Field field)
{
    switch (field) {
    case StructureOptions::Field::None:
        break;
    case StructureOptions::Field::PlanName:
        return u"--plan-name"_qs;
    case StructureOptions::Field::UnitName:
        return u"--unit-name"_qs;
    case StructureOptions::Field::UnitSize:
        return u"--unit-size"_qs;
    case StructureOptions::Field::Bid:
        return u"--bid"_qs;
    case StructureOptions::Field::Url:
        return u"--url"_qs;
    case StructureOptions::Field::MobileUrl:
        return u"--mobile-url"_qs;
    case StructureOptions::Field::Budget:
        return u"--budget"_qs;
    }
    return {};
}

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
    const QCommandLineOption structure(
        u"structure"_qs,
        u"Writes plans, units and keywords in the layout of cn (the Chinese platforms' editors), "
        "google (Google Ads Editor) or microsoft (Microsoft Advertising bulk file); needs "
        "--format csv or xlsx."_qs,
        u"cn|google|microsoft"_qs);
    const QCommandLineOption planBy(
        u"plan-by"_qs,
        u"One plan per main keyword, per region (无地域 for a phrase without one), per template "
        "as given (主词 for the keyword's own row), or none: one plan (default region)."_qs,
        u"keyword|region|template|none"_qs);
    const QCommandLineOption planName(
        u"plan-name"_qs, u"The one plan's name with --plan-by none (default 拓词计划)."_qs,
        u"NAME"_qs);
    const QCommandLineOption unitBy(
        u"unit-by"_qs,
        u"Units within a plan, as --plan-by (default keyword; none: one unit a plan)."_qs,
        u"keyword|region|template|none"_qs);
    const QCommandLineOption unitName(
        u"unit-name"_qs, u"The unit's name with --unit-by none (default 拓词单元)."_qs, u"NAME"_qs);
    const QCommandLineOption unitSize(
        u"unit-size"_qs,
        u"At most N keywords a unit; the next N go to <name>_2, then <name>_3 … (default: no "
        "limit)."_qs,
        u"N"_qs);
    const QCommandLineOption match(u"match"_qs, u"Every keyword's match type (default phrase)."_qs,
                                   u"exact|phrase|broad"_qs);
    const QCommandLineOption bid(
        u"bid"_qs, u"Every keyword's bid: a positive number with at most two decimals."_qs,
        u"X"_qs);
    const QCommandLineOption url(u"url"_qs, u"Every keyword's landing address (http or https)."_qs,
                                 u"U"_qs);
    const QCommandLineOption mobileUrl(
        u"mobile-url"_qs, u"Every keyword's mobile landing address (http or https)."_qs, u"U"_qs);
    const QCommandLineOption budget(
        u"budget"_qs,
        u"Every plan's daily budget, as --bid; Microsoft Advertising plans need one."_qs, u"X"_qs);
    const QCommandLineOption paused(
        u"paused"_qs, u"Writes plans, units and keywords paused (default: enabled)."_qs);
    parser.addOptions({help,      keywords, templ,    templates, province,  city,
                       noRegion,  encoding, output,   dedupe,    maxLength, format,
                       structure, planBy,   planName, unitBy,    unitName,  unitSize,
                       match,     bid,      url,      mobileUrl, budget,    paused});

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

    const QList<const QCommandLineOption*> structureOnly{&planBy,    &planName, &unitBy, &unitName,
                                                         &unitSize,  &match,    &bid,    &url,
                                                         &mobileUrl, &budget,   &paused};
    if (!parser.isSet(structure)) {
        for (const QCommandLineOption* option : structureOnly) {
            if (parser.isSet(*option)) {
                error = u"--"_qs + option->names().first() + u" needs --structure"_qs;
                return std::nullopt;
            }
        }
        return command;
    }
    if (!parser.isSet(format) || command.m_format == ResultExport::Format::Txt) {
        error = u"--structure needs --format csv or xlsx"_qs;
        return std::nullopt;
    }
    StructureOptions s;
    const auto word = [&](const QCommandLineOption& option, const QStringList& words, auto& into) {
        if (!parser.isSet(option))
            return true;
        const auto value =
            StructureWord<std::remove_reference_t<decltype(into)>>(words, parser.value(option));
        if (!value) {
            error = u"--"_qs + option.names().first() + u" takes "_qs + words.join(u'|') +
                    u": "_qs + parser.value(option);
            return false;
        }
        into = *value;
        return true;
    };
    if (!word(structure, StructureOptions::LayoutWords(), s.layout) ||
        !word(planBy, StructureOptions::GroupingWords(), s.planBy) ||
        !word(unitBy, StructureOptions::GroupingWords(), s.unitBy) ||
        !word(match, StructureOptions::MatchWords(), s.match))
        return std::nullopt;
    const std::pair<const QCommandLineOption&, QString&> texts[] = {
        {planName, s.planName}, {unitName, s.unitName},   {unitSize, s.unitSize}, {bid, s.bid},
        {url, s.url},           {mobileUrl, s.mobileUrl}, {budget, s.budget}};
    for (const auto& [option, into] : texts) {
        if (parser.isSet(option))
            into = parser.value(option);
    }
    s.paused = parser.isSet(paused);
    s.Tidy();
    if (const StructureOptions::Problem problem = s.Check()) {
        error = FlagOf(problem.field) + u": "_qs + problem.message;
        return std::nullopt;
    }
    command.m_structure = s;
    return command;
}

int ExpandCommand::RunStructure(QString& error) const
{
    PhraseRecall recall(m_keywords, m_templates, m_region);
    const auto format = m_format == ResultExport::Format::Xlsx ? StructureExport::Format::Xlsx
                                                               : StructureExport::Format::Csv;
    StructureExport out(
        m_output, format, *m_structure, OriginNames::Of(m_keywords, m_templates, m_region),
        [&](std::uint64_t token, RowOrigin& origin) { return recall.At(token, origin); },
        recall.TokenLimit(),
        ExpansionEngine::Measure(m_keywords, m_templates, m_region, m_options).results);
    QFile standardOutput;
    const bool toStandardOutput = m_output.isEmpty();
    if (toStandardOutput && !standardOutput.open(stdout, QIODevice::WriteOnly)) {
        error = u"cannot write to standard output"_qs;
        return kWriteFailed;
    }
    if (!out.Open(toStandardOutput ? &standardOutput : nullptr)) {
        error = u"cannot create "_qs + m_output;
        return kWriteFailed;
    }
    const auto outcome = ExpansionEngine::GenerateWithOrigins(
        m_keywords, m_templates, m_region,
        [&](QStringView phrase, const RowOrigin& origin, std::uint64_t token) {
            out.Add(phrase, origin, token);
            return true;
        },
        m_options);
    if (outcome != ExpansionEngine::Outcome::Completed || !out.Finish() ||
        (toStandardOutput && !standardOutput.flush())) {
        error = toStandardOutput ? u"cannot write to standard output"_qs
                                 : u"cannot write "_qs + m_output;
        return kWriteFailed;
    }
    const QString note = StructureExport::Note(out.Repeats(), out.TooLong());
    if (!note.isEmpty())
        std::fputs(qPrintable(u"qrvn-expand: "_qs +
                              TextRules::Trim(note).replace(u"\r\n"_qs, u" "_qs) + u'\n'),
                   stderr);
    return 0;
}

int ExpandCommand::Run(QString& error) const
{
    if (m_structure)
        return RunStructure(error);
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
