#pragma once

#include "OriginNames.h"
#include "PhraseIndex.h"
#include "RowOrigin.h"
#include "StructureOptions.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Puts the phrases of a run, in the order the run made them, into plans and units as the options
// group them, and names both. A keyword appears at most once in a unit: a repeat is dropped and
// counted, and does not count toward the unit size; a unit of more keywords than that is split in
// list order into "<name>_2", "<name>_3" … Names are cut to the platform's limits, cleanly at a
// character; a keyword longer than the platform takes is left out and counted.
//
// It keeps none of the phrases: it looks earlier ones up by the tokens they came with, through a
// recall the caller provides (the row of a result list, the place of a streamed run). Units that
// no later phrase can join (those of a keyword the run has left behind) are forgotten, so a run
// grouped by keyword needs no more than a keyword's phrases at a time.
class StructurePlanner {
public:
    // The phrase of an earlier token, and where it came from.
    using Recall = std::function<QStringView(std::uint64_t token, RowOrigin& origin)>;

    // What a platform takes; 0: no limit.
    struct Limits {
        int planName = 0;
        int unitName = 0;
        bool wideCount = false; // a character beyond ASCII counts twice (a byte count of GBK)
        int keyword = 0;
        int keywordWords = 0; // words separated by spaces
    };

    static inline const QString kNoRegion = QStringLiteral("无地域");

    struct Placement {
        enum class Outcome { Kept, Repeat, TooLong };
        Outcome outcome = Outcome::Kept;
        QStringView plan; // valid until the next call
        QStringView unit;
        bool newPlan = false; // the plan's first keyword
        bool newUnit = false; // the first keyword of the unit (or of one of its parts)
        // Plans and units (each part of a split unit on its own) are numbered 1, 2, … together,
        // as they are first met.
        std::uint64_t planNumber = 0;
        std::uint64_t unitNumber = 0;
    };

    // Tokens are below tokenLimit; about expectedRows phrases will come.
    StructurePlanner(const StructureOptions& options, const Limits& limits, OriginNames names,
                     Recall recall, std::uint64_t tokenLimit, std::uint64_t expectedRows = 0);
    ~StructurePlanner();
    StructurePlanner(const StructurePlanner&) = delete;
    StructurePlanner& operator=(const StructurePlanner&) = delete;

    // Phrases come in the order of their run: keyword by keyword.
    Placement Place(QStringView phrase, const RowOrigin& origin, std::uint64_t token);

    qsizetype Repeats() const { return m_repeats; }
    qsizetype TooLong() const { return m_tooLong; }

    // A name cut to limit (in the count of limits), never within a character.
    static QString Cut(QStringView name, int limit, bool wideCount);

private:
    struct Unit {
        int base; // the unit's name id
        qsizetype keywords = 0;
        QString name; // of its current part
        std::uint64_t number = 0;
    };
    class RepeatIndex;

    int PlanOf(const RowOrigin& origin);
    int UnitNameOf(const RowOrigin& origin);
    int NameOf(StructureOptions::Grouping grouping, const RowOrigin& origin, bool plan);
    int Intern(const QString& name);
    // The unit of a plan and unit name; -1 when there is none yet and create is false.
    int UnitIndex(int plan, int unitName, bool create);
    std::uint64_t HashOf(QStringView phrase, int unit) const;
    bool IsTooLong(QStringView phrase) const;
    void ForgetUnits();

    StructureOptions m_options;
    Limits m_limits;
    OriginNames m_names;
    Recall m_recall;
    qsizetype m_unitLimit;
    // Names by id, and for each grouping and origin part the id of its cut name (-1: not yet).
    std::vector<QString> m_nameTexts;
    QHash<QString, int> m_nameIds;
    std::vector<int> m_planNames[3]; // by keyword, region, template index
    std::vector<int> m_unitNames[3];
    int m_onePlan = -1; // the name of every plan, when they are not told apart
    int m_oneUnit = -1;
    std::vector<std::uint64_t> m_planNumbers; // by name id; 0: not met yet
    std::uint64_t m_numbered = 0;
    QHash<std::uint64_t, int> m_unitIndex;
    std::vector<Unit> m_units;
    std::unique_ptr<RepeatIndex> m_seen;
    // Units of a keyword are forgotten once no later keyword can join them: the last keyword of
    // each keyword's group (those that share its names), and the last such index of what came.
    bool m_keywordBound;
    std::vector<std::uint32_t> m_lastOfGroup;
    std::uint32_t m_openUntil = 0;
    std::optional<std::uint32_t> m_keyword;
    qsizetype m_repeats = 0;
    qsizetype m_tooLong = 0;
};
