#include "ExpansionEngine.h"

#include "RegionTable.h"
#include "TextRules.h"

#include <string>
#include <vector>

namespace {

constexpr QStringView kKeywordMark = u"主词";
constexpr QStringView kRegionMark = u"地域";

QString StripSeparators(const QString& templ) {
    QString s = templ;
    s.remove(u'+');
    s.remove(u' ');
    return s;
}

void Append(std::u16string& out, QStringView text) {
    out.append(text.utf16(), size_t(text.size()));
}

// out = text with every non-overlapping occurrence of mark (left to right) replaced by with.
void ReplaceInto(std::u16string& out, QStringView text, QStringView mark, QStringView with) {
    out.clear();
    qsizetype from = 0;
    for (qsizetype at; (at = text.indexOf(mark, from)) >= 0; from = at + mark.size()) {
        Append(out, text.sliced(from, at - from));
        Append(out, with);
    }
    Append(out, text.sliced(from));
}

QStringView View(const std::u16string& s) {
    return QStringView(s.data(), qsizetype(s.size()));
}

// The list a region template runs over, or null when it takes the single region value.
const QStringList* RegionList(const RegionChoice& region) {
    const QString whole = region.WholeRegion();
    if (!region.enabled || whole.isEmpty())
        return nullptr;
    return whole == RegionTable::kWholeCountry ? &region.provinceEntries : &region.cityEntries;
}

} // namespace

QStringList ExpansionEngine::SplitKeywords(QStringView text) {
    QStringList keywords;
    while (!text.isEmpty()) {
        const qsizetype p = text.indexOf(u'\r');
        if (p <= 0) {
            keywords.append(text.toString());
            break;
        }
        keywords.append(text.first(p).toString());
        text = TextRules::Trimmed(text.sliced(p));
    }
    return keywords;
}

ExpansionEngine::Outcome ExpansionEngine::Generate(const QStringList& keywords,
                                                   const QStringList& templates,
                                                   const RegionChoice& region, const Sink& sink,
                                                   std::stop_token stop) {
    std::vector<QString> stripped;
    stripped.reserve(size_t(templates.size()));
    for (const QString& t : templates)
        stripped.push_back(StripSeparators(t));

    const QStringList* regionList = RegionList(region);
    const QString single = region.SingleRegion();

    std::u16string withKeyword;
    std::u16string phrase;
    for (const QString& keyword : keywords) {
        if (stop.stop_requested())
            return Outcome::Cancelled;
        if (!sink(keyword))
            return Outcome::SinkRefused;
        for (const QString& t : stripped) {
            // The keyword goes in first, so a keyword containing "地域" acts as the placeholder.
            ReplaceInto(withKeyword, t, kKeywordMark, keyword);
            const QStringView s = View(withKeyword);
            if (regionList && s.contains(kRegionMark)) {
                for (const QString& entry : *regionList) {
                    ReplaceInto(phrase, s, kRegionMark, entry);
                    if (!sink(View(phrase)))
                        return Outcome::SinkRefused;
                }
            } else {
                ReplaceInto(phrase, s, kRegionMark, single);
                if (!sink(View(phrase)))
                    return Outcome::SinkRefused;
            }
        }
    }
    return Outcome::Completed;
}

std::uint64_t ExpansionEngine::CountResults(const QStringList& keywords,
                                            const QStringList& templates,
                                            const RegionChoice& region) {
    const QStringList* regionList = RegionList(region);
    std::uint64_t total = 0;
    std::u16string withKeyword;
    for (const QString& keyword : keywords) {
        total += 1;
        for (const QString& t : templates) {
            ReplaceInto(withKeyword, StripSeparators(t), kKeywordMark, keyword);
            const bool overList = regionList && View(withKeyword).contains(kRegionMark);
            total += overList ? std::uint64_t(regionList->size()) : 1;
        }
    }
    return total;
}
