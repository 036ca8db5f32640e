#include "StructureOptions.h"

#include "IniFile.h"
#include "TextRules.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Room for the longest address the platforms take (2,048 characters) and more.
constexpr qsizetype kValueBuffer = 4096;

const QString kLayoutKey = QStringLiteral("Layout");
const QString kPlanByKey = QStringLiteral("PlanBy");
const QString kPlanNameKey = QStringLiteral("PlanName");
const QString kUnitByKey = QStringLiteral("UnitBy");
const QString kUnitNameKey = QStringLiteral("UnitName");
const QString kUnitSizeKey = QStringLiteral("UnitSize");
const QString kMatchKey = QStringLiteral("Match");
const QString kBidKey = QStringLiteral("Bid");
const QString kUrlKey = QStringLiteral("Url");
const QString kMobileUrlKey = QStringLiteral("MobileUrl");
const QString kBudgetKey = QStringLiteral("Budget");
const QString kPausedKey = QStringLiteral("Paused");

bool IsUnitSize(QStringView text)
{
    static const QRegularExpression digits(
        QStringLiteral("^[0-9]{1,%1}$").arg(StructureOptions::kMaxUnitSizeDigits));
    return digits.match(text).hasMatch() && text.toLongLong() > 0;
}

template <typename Enum>
Enum EnumValue(const IniFile& ini, const QString& key, const QStringList& words, Enum fallback)
{
    return StructureWord<Enum>(words,
                               ini.Value(StructureOptions::kSection, key, QString(), kValueBuffer))
        .value_or(fallback);
}

} // namespace

const QStringList& StructureOptions::LayoutWords()
{
    static const QStringList words{QStringLiteral("cn"), QStringLiteral("google"),
                                   QStringLiteral("microsoft")};
    return words;
}

const QStringList& StructureOptions::GroupingWords()
{
    static const QStringList words{QStringLiteral("keyword"), QStringLiteral("region"),
                                   QStringLiteral("template"), QStringLiteral("none")};
    return words;
}

const QStringList& StructureOptions::MatchWords()
{
    static const QStringList words{QStringLiteral("exact"), QStringLiteral("phrase"),
                                   QStringLiteral("broad")};
    return words;
}

const QStringList& StructureOptions::LayoutLabels()
{
    static const QStringList labels{QStringLiteral("国内推广平台"), QStringLiteral("谷歌广告"),
                                    QStringLiteral("微软广告")};
    return labels;
}

const QStringList& StructureOptions::GroupingLabels()
{
    static const QStringList labels{QStringLiteral("主词"), QStringLiteral("地域"),
                                    QStringLiteral("模板"), QStringLiteral("不分")};
    return labels;
}

const QStringList& StructureOptions::MatchLabels()
{
    static const QStringList labels{QStringLiteral("精确"), QStringLiteral("短语"),
                                    QStringLiteral("广泛")};
    return labels;
}

const QStringList& StructureOptions::StatusLabels()
{
    static const QStringList labels{QStringLiteral("启用"), QStringLiteral("暂停")};
    return labels;
}

bool StructureOptions::IsAmount(QStringView text)
{
    static const QRegularExpression amount(QStringLiteral("^[0-9]{1,12}(\\.[0-9]{1,2})?$"));
    return amount.match(text).hasMatch() && text.toDouble() > 0;
}

bool StructureOptions::IsWebAddress(QStringView text)
{
    const QUrl url(text.toString(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

void StructureOptions::Tidy()
{
    for (QString* text : {&planName, &unitName, &unitSize, &bid, &url, &mobileUrl, &budget})
        *text = TextRules::Trim(*text);
}

StructureOptions::Problem StructureOptions::Check() const
{
    using TextRules::Trimmed;
    if (planBy == Grouping::None && Trimmed(planName).isEmpty())
        return {Field::PlanName, QStringLiteral("请填写推广计划名称。")};
    if (unitBy == Grouping::None && Trimmed(unitName).isEmpty())
        return {Field::UnitName, QStringLiteral("请填写推广单元名称。")};
    if (!Trimmed(unitSize).isEmpty() && !IsUnitSize(Trimmed(unitSize))) {
        return {Field::UnitSize, QStringLiteral("每个单元的关键词数须为大于0的整数，不限请留空。")};
    }
    if (!Trimmed(bid).isEmpty() && !IsAmount(Trimmed(bid)))
        return {Field::Bid, QStringLiteral("出价须为大于0的数字，最多两位小数。")};
    if (!Trimmed(url).isEmpty() && !IsWebAddress(Trimmed(url)))
        return {Field::Url, QStringLiteral("访问URL须为以 http:// 或 https:// 开头的网址。")};
    if (!Trimmed(mobileUrl).isEmpty() && !IsWebAddress(Trimmed(mobileUrl))) {
        return {Field::MobileUrl,
                QStringLiteral("移动访问URL须为以 http:// 或 https:// 开头的网址。")};
    }
    // Google's and Microsoft's keywords take a mobile address only beside a landing address.
    if (layout != Layout::Cn && !Trimmed(mobileUrl).isEmpty() && Trimmed(url).isEmpty())
        return {Field::Url, QStringLiteral("填写移动访问URL时，须同时填写访问URL。")};
    if (!Trimmed(budget).isEmpty() && !IsAmount(Trimmed(budget)))
        return {Field::Budget, QStringLiteral("日预算须为大于0的数字，最多两位小数。")};
    if (NeedsBudget(layout) && Trimmed(budget).isEmpty())
        return {Field::Budget, QStringLiteral("微软广告的推广计划须有日预算，请填写日预算。")};
    return {};
}

qsizetype StructureOptions::UnitLimit() const
{
    const QStringView size = TextRules::Trimmed(unitSize);
    return IsUnitSize(size) ? qsizetype(size.toLongLong()) : 0;
}

StructureOptions StructureOptions::Load(const QString& configFolder)
{
    StructureOptions s;
    if (configFolder.isEmpty())
        return s;
    const IniFile ini(QDir(configFolder).filePath(kFileName));
    const auto text = [&](const QString& key) {
        return TextRules::Trim(ini.Value(kSection, key, QString(), kValueBuffer));
    };
    s.layout = EnumValue(ini, kLayoutKey, LayoutWords(), s.layout);
    s.planBy = EnumValue(ini, kPlanByKey, GroupingWords(), s.planBy);
    s.unitBy = EnumValue(ini, kUnitByKey, GroupingWords(), s.unitBy);
    s.match = EnumValue(ini, kMatchKey, MatchWords(), s.match);
    if (const QString name = text(kPlanNameKey); !name.isEmpty())
        s.planName = name;
    if (const QString name = text(kUnitNameKey); !name.isEmpty())
        s.unitName = name;
    // Each text the dialog would refuse keeps its default.
    if (const QString size = text(kUnitSizeKey); IsUnitSize(size))
        s.unitSize = size;
    if (const QString amount = text(kBidKey); IsAmount(amount))
        s.bid = amount;
    if (const QString amount = text(kBudgetKey); IsAmount(amount))
        s.budget = amount;
    if (const QString address = text(kUrlKey); IsWebAddress(address))
        s.url = address;
    if (const QString address = text(kMobileUrlKey); IsWebAddress(address))
        s.mobileUrl = address;
    s.paused = text(kPausedKey) == u"1";
    return s;
}

bool StructureOptions::Save(const QString& configFolder) const
{
    if (configFolder.isEmpty())
        return false;
    IniFile ini(QDir(configFolder).filePath(kFileName));
    const std::pair<const QString&, QString> values[] = {
        {kLayoutKey, LayoutWords()[int(layout)]},
        {kPlanByKey, GroupingWords()[int(planBy)]},
        {kPlanNameKey, planName},
        {kUnitByKey, GroupingWords()[int(unitBy)]},
        {kUnitNameKey, unitName},
        {kUnitSizeKey, unitSize},
        {kMatchKey, MatchWords()[int(match)]},
        {kBidKey, bid},
        {kUrlKey, url},
        {kMobileUrlKey, mobileUrl},
        {kBudgetKey, budget},
        {kPausedKey, paused ? QStringLiteral("1") : QStringLiteral("0")},
    };
    for (const auto& [key, value] : values) {
        if (!ini.SetValue(kSection, key, value))
            return false;
    }
    return true;
}
