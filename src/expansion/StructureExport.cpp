#include "StructureExport.h"

#include <array>

// The three layouts and what their platforms document:
//
// cn: the four-level sheet the Chinese platforms' editors import by mapping its columns; plan and
//   unit names as Baidu's search API takes them (its campaign and ad group name fields, as its
//   client libraries document them): at most 30 bytes, a Chinese character counted as two. No
//   keyword limit is documented there, so every keyword is written.
//
// google: the Google Ads Editor CSV import (support.google.com/google-ads/editor/answer/57747):
//   English headers, whose case and spaces do not matter; a row with Campaign, Ad group, Keyword
//   and Criterion Type adds the keyword to that ad group, creating campaign and ad group where
//   missing; Criterion Type Exact / Phrase / Broad, Max CPC, Final URL, Final mobile URL, and
//   the statuses Enabled / Paused. The Google Ads API reference limits a keyword to 80
//   characters and 10 words (KeywordInfo.text) and an ad group name to fewer than 255
//   characters (AdGroup.name); campaign names are cut alike.
//
// microsoft: the Microsoft Advertising bulk file, format version 6.0 (MicrosoftDocs
//   Advertising-docs, bingads-13/bulk-service: bulk-file-schema.md, campaign.md, ad-group.md,
//   keyword.md; guides/entity-hierarchy-limits.md). The Format Version record comes first; a
//   parent created in the same file must come before its children, which name it by its
//   negative reference key in Parent Id and by name. Added campaigns need a name, a budget, a
//   budget type and a time zone (Parent Id 0 as the documented example has it, Language All so
//   that ad groups need none); ad groups a name (their status otherwise defaults to Paused);
//   keywords the text and a match type. Status Active / Paused; match types Exact / Phrase /
//   Broad; at most 128 characters a campaign name, 256 an ad group name, 100 a keyword; a
//   mobile final URL needs a final URL (checked with the options).

namespace {

using Layout = StructureOptions::Layout;

const QString kSheetName = QStringLiteral("投放结构");

const QStringList kEnglishMatch{QStringLiteral("Exact"), QStringLiteral("Phrase"),
                                QStringLiteral("Broad")};

const QString kFormatVersion = QStringLiteral("6.0");
const QString kTimeZone = QStringLiteral("BeijingChongqingHongKongUrumqi");
const QString kBudgetType = QStringLiteral("DailyBudgetStandard");
const QString kAllLanguages = QStringLiteral("All");

// The Microsoft columns, in the order of the header.
enum MicrosoftColumn {
    kType,
    kStatus,
    kId,
    kParentId,
    kCampaign,
    kAdGroup,
    kClientId,
    kModifiedTime,
    kKeyword,
    kMatchType,
    kBid,
    kName,
    kFinalUrl,
    kMobileFinalUrl,
    kTimeZoneColumn,
    kBudget,
    kBudgetTypeColumn,
    kLanguage,
    kMicrosoftColumns
};

QString ReferenceKey(std::uint64_t number)
{
    return u'-' + QString::number(number);
}

} // namespace

QStringList StructureExport::Header(Layout layout)
{
    switch (layout) {
    case Layout::Cn:
        break;
    case Layout::Google:
        return {QStringLiteral("Campaign"),         QStringLiteral("Ad group"),
                QStringLiteral("Keyword"),          QStringLiteral("Criterion Type"),
                QStringLiteral("Max CPC"),          QStringLiteral("Final URL"),
                QStringLiteral("Final mobile URL"), QStringLiteral("Campaign status"),
                QStringLiteral("Ad group status"),  QStringLiteral("Status")};
    case Layout::Microsoft:
        return {QStringLiteral("Type"),        QStringLiteral("Status"),
                QStringLiteral("Id"),          QStringLiteral("Parent Id"),
                QStringLiteral("Campaign"),    QStringLiteral("Ad Group"),
                QStringLiteral("Client Id"),   QStringLiteral("Modified Time"),
                QStringLiteral("Keyword"),     QStringLiteral("Match Type"),
                QStringLiteral("Bid"),         QStringLiteral("Name"),
                QStringLiteral("Final Url"),   QStringLiteral("Mobile Final Url"),
                QStringLiteral("Time Zone"),   QStringLiteral("Budget"),
                QStringLiteral("Budget Type"), QStringLiteral("Language")};
    }
    return {QStringLiteral("推广计划名称"), QStringLiteral("推广单元名称"),
            QStringLiteral("关键词名称"),   QStringLiteral("匹配模式"),
            QStringLiteral("出价"),         QStringLiteral("访问URL"),
            QStringLiteral("移动访问URL"),  QStringLiteral("启用/暂停")};
}

StructurePlanner::Limits StructureExport::Limits(Layout layout)
{
    switch (layout) {
    case Layout::Cn:
        break;
    case Layout::Google:
        return {254, 254, false, 80, 10};
    case Layout::Microsoft:
        return {128, 256, false, 100, 0};
    }
    return {30, 30, true, 0, 0};
}

StructureExport::StructureExport(const QString& path, Format format,
                                 const StructureOptions& options, OriginNames names,
                                 StructurePlanner::Recall recall, std::uint64_t tokenLimit,
                                 std::uint64_t expectedRows)
    : m_path(path)
    , m_format(format)
    , m_options(options)
    , m_planner(options, Limits(options.layout), std::move(names), std::move(recall), tokenLimit,
                expectedRows)
{
    m_options.Tidy();
    const int match = int(m_options.match);
    const int status = m_options.paused ? 1 : 0;
    switch (m_options.layout) {
    case Layout::Cn:
        m_match = StructureOptions::MatchLabels()[match];
        m_status = StructureOptions::StatusLabels()[status];
        break;
    case Layout::Google:
        m_match = kEnglishMatch[match];
        m_status = m_options.paused ? QStringLiteral("Paused") : QStringLiteral("Enabled");
        break;
    case Layout::Microsoft:
        m_match = kEnglishMatch[match];
        m_status = m_options.paused ? QStringLiteral("Paused") : QStringLiteral("Active");
        break;
    }
}

StructureExport::~StructureExport()
{
    if (m_file)
        m_file->Cancel();
}

bool StructureExport::Open(QIODevice* device)
{
    const QStringList header = Header(m_options.layout);
    if (m_format == Format::Xlsx) {
        m_xlsx.emplace(m_path, kSheetName, header);
        if (!m_xlsx->Open())
            return false;
    } else {
        if (!device) {
            m_file.emplace(m_path);
            if (!m_file->Open())
                return false;
            device = &m_file->Device();
        }
        m_csv.emplace(*device, ExportWriter::Encoding::Utf8, ExportWriter::Layout::Csv, header);
    }
    if (m_options.layout == Layout::Microsoft) {
        std::array<QStringView, kMicrosoftColumns> cells{};
        cells[kType] = u"Format Version";
        cells[kName] = kFormatVersion;
        Row(cells);
    }
    return true;
}

void StructureExport::Row(std::span<const QStringView> cells)
{
    if (m_xlsx)
        m_xlsx->WriteRow(cells);
    else if (m_csv)
        m_csv->WriteRow(cells);
}

void StructureExport::Add(QStringView phrase, const RowOrigin& origin, std::uint64_t token)
{
    const StructurePlanner::Placement p = m_planner.Place(phrase, origin, token);
    if (p.outcome != StructurePlanner::Placement::Outcome::Kept)
        return;
    ++m_keywords;
    switch (m_options.layout) {
    case Layout::Cn: {
        const std::array<QStringView, 8> cells{
            p.plan,  p.unit, phrase, m_match, m_options.bid, m_options.url, m_options.mobileUrl,
            m_status};
        Row(cells);
        return;
    }
    case Layout::Google: {
        const std::array<QStringView, 10> cells{
            p.plan,   p.unit,   phrase,  m_match, m_options.bid, m_options.url, m_options.mobileUrl,
            m_status, m_status, m_status};
        Row(cells);
        return;
    }
    case Layout::Microsoft:
        MicrosoftRows(p, phrase);
        return;
    }
}

void StructureExport::MicrosoftRows(const StructurePlanner::Placement& p, QStringView phrase)
{
    // Parents are written where they are first met, before the first keyword they hold.
    const QString campaignKey = ReferenceKey(p.planNumber);
    const QString adGroupKey = ReferenceKey(p.unitNumber);
    if (p.newPlan) {
        std::array<QStringView, kMicrosoftColumns> cells{};
        cells[kType] = u"Campaign";
        cells[kStatus] = m_status;
        cells[kId] = campaignKey;
        cells[kParentId] = u"0";
        cells[kCampaign] = p.plan;
        cells[kTimeZoneColumn] = kTimeZone;
        cells[kBudget] = m_options.budget;
        cells[kBudgetTypeColumn] = kBudgetType;
        cells[kLanguage] = kAllLanguages;
        Row(cells);
    }
    if (p.newUnit) {
        std::array<QStringView, kMicrosoftColumns> cells{};
        cells[kType] = u"Ad Group";
        cells[kStatus] = m_status;
        cells[kId] = adGroupKey;
        cells[kParentId] = campaignKey;
        cells[kCampaign] = p.plan;
        cells[kAdGroup] = p.unit;
        Row(cells);
    }
    std::array<QStringView, kMicrosoftColumns> cells{};
    cells[kType] = u"Keyword";
    cells[kStatus] = m_status;
    cells[kParentId] = adGroupKey;
    cells[kCampaign] = p.plan;
    cells[kAdGroup] = p.unit;
    cells[kKeyword] = phrase;
    cells[kMatchType] = m_match;
    cells[kBid] = m_options.bid;
    cells[kFinalUrl] = m_options.url;
    cells[kMobileFinalUrl] = m_options.mobileUrl;
    Row(cells);
}

bool StructureExport::Finish()
{
    if (m_xlsx)
        return m_xlsx->Finish();
    if (!m_csv)
        return false;
    const bool written = m_csv->Finish();
    if (!m_file)
        return written;
    if (!written) {
        m_file->Cancel();
        m_file.reset();
        return false;
    }
    const bool committed = m_file->Commit();
    m_file.reset();
    return committed;
}

QString StructureExport::Note(qsizetype repeats, qsizetype tooLong)
{
    QString note;
    if (repeats > 0)
        note += QStringLiteral("同一单元内重复的关键词 %1 个已去除。\r\n").arg(repeats);
    if (tooLong > 0)
        note += QStringLiteral("超出平台长度限制的关键词 %1 个未导出。\r\n").arg(tooLong);
    return note;
}
