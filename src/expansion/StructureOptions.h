#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The choices of a structure export: the sheet layout, how phrases are grouped into plans and
// units, and what every keyword carries (match type, bid, landing addresses, status). The
// window's dialog and qrvn-expand both check them here, and the window keeps them between
// starts in a GBK INI file of the config folder; a damaged value falls back to its default.
struct StructureOptions {
    enum class Layout { Cn, Google, Microsoft };
    enum class Grouping { Keyword, Region, Template, None };
    enum class Match { Exact, Phrase, Broad };
    // The choice a problem is about.
    enum class Field { None, PlanName, UnitName, UnitSize, Bid, Url, MobileUrl, Budget };

    static inline const QString kFileName = QStringLiteral("structure_options.ini");
    static inline const QString kSection = QStringLiteral("Structure");
    static inline const QString kDefaultPlanName = QStringLiteral("拓词计划");
    static inline const QString kDefaultUnitName = QStringLiteral("拓词单元");
    static constexpr int kMaxUnitSizeDigits = 9;

    // The words of the command line and of the options file, in the order of the enums.
    static const QStringList& LayoutWords();
    static const QStringList& GroupingWords();
    static const QStringList& MatchWords();
    // What the user reads: the choices in the dialog, the match types and statuses in the
    // Chinese sheet.
    static const QStringList& LayoutLabels();
    static const QStringList& GroupingLabels();
    static const QStringList& MatchLabels();
    static const QStringList& StatusLabels(); // enabled, paused

    Layout layout = Layout::Cn;
    Grouping planBy = Grouping::Region;
    Grouping unitBy = Grouping::Keyword;
    QString planName = kDefaultPlanName; // the one plan when planBy is None
    QString unitName = kDefaultUnitName; // the one unit of a plan when unitBy is None
    QString unitSize;                    // keywords a unit at most, as typed; empty: no limit
    Match match = Match::Phrase;
    QString bid;       // empty: none
    QString url;       // the landing address; empty: none
    QString mobileUrl; // the mobile landing address; empty: none
    QString budget;    // a plan's daily budget, for the layouts whose plans need one
    bool paused = false;

    struct Problem {
        Field field = Field::None;
        QString message;
        explicit operator bool() const { return field != Field::None; }
    };
    // The first choice that cannot be exported, with the message that says why; a Problem that
    // is false when all is well. Texts are taken without white space at their ends (Tidy).
    Problem Check() const;
    // Removes white space at both ends of every text.
    void Tidy();
    // The unit size as a number; 0 for no limit (or a size that Check refuses).
    qsizetype UnitLimit() const;
    // Whether the layout's plans carry a daily budget.
    static bool NeedsBudget(Layout layout) { return layout == Layout::Microsoft; }

    // A bid or budget: a positive number with at most two decimals.
    static bool IsAmount(QStringView text);
    // An http or https address with a host.
    static bool IsWebAddress(QStringView text);

    static StructureOptions Load(const QString& configFolder);
    // False when the folder is unknown or the file cannot be written.
    bool Save(const QString& configFolder) const;

    bool operator==(const StructureOptions&) const = default;
};

// The enum value a word stands for, from one of the word lists above.
template <typename Enum>
std::optional<Enum> StructureWord(const QStringList& words, QStringView word)
{
    const qsizetype at = words.indexOf(word.toString().toLower());
    return at < 0 ? std::nullopt : std::optional<Enum>(Enum(at));
}
