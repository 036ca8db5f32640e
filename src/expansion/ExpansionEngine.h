#pragma once

#include "RegionChoice.h"
#include "RowOrigin.h"

#include <QStringList>
#include <QStringView>

class ExportWriter;
class ResultList;

// What an expansion run leaves out, decided while it generates. Off by default: the run then
// yields every phrase, repeats included.
struct ExpansionOptions {
    bool dedupe = false; // a phrase equal to an earlier one of the run is dropped
    int maxLength = 0;   // phrases of more characters than this are dropped; 0: no limit
};

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>

// Turns main keywords into long-tail phrases. Free of widgets and of shared state, so a worker
// thread runs it with its own copies of the inputs.
class ExpansionEngine {
public:
    enum class Outcome { Completed, Cancelled, SinkRefused };

    // Receives each phrase in generation order; false stops the run.
    using Sink = std::function<bool(QStringView phrase)>;

    using Options = ExpansionOptions;

    // Characters as the user counts them: a character outside the basic plane is one.
    static qsizetype CharacterCount(QStringView text);

    // The keyword box text (already trimmed) split at carriage returns: empty lines and
    // leading white space of a line are dropped.
    static QStringList SplitKeywords(QStringView text);

    // For every keyword: the keyword, then one phrase per template ("+" and spaces removed,
    // "主词" replaced by the keyword), a region template once per province or city entry when
    // the switch is on and a whole country or province is chosen, else with the single region.
    static Outcome Generate(const QStringList& keywords, const QStringList& templates,
                            const RegionChoice& region, const Sink& sink, std::stop_token stop = {},
                            const Options& options = {});

    // The same into writer.Write(), but most lines are put together from the encodings of the
    // pieces a phrase is made of, so those phrases are neither built nor encoded one by one.
    static Outcome Write(const QStringList& keywords, const QStringList& templates,
                         const RegionChoice& region, ExportWriter& writer,
                         const Options& options = {}, std::stop_token stop = {});

    // Receives each phrase with where it came from and a token that a PhraseRecall of the same
    // inputs turns back into it; false stops the run.
    using OriginSink =
        std::function<bool(QStringView phrase, const RowOrigin& origin, std::uint64_t token)>;
    // The same with origins, for exports that group the phrases by them.
    static Outcome GenerateWithOrigins(const QStringList& keywords, const QStringList& templates,
                                       const RegionChoice& region, const OriginSink& sink,
                                       const Options& options = {}, std::stop_token stop = {});

    // The same into a result list, each row with its origin. With dedupe the list's own phrases
    // tell the repeats, so the run keeps no second copy of them.
    static Outcome GenerateInto(const QStringList& keywords, const QStringList& templates,
                                const RegionChoice& region, ResultList& results,
                                const Options& options = {}, std::stop_token stop = {});
    // The same, telling keywordDone the first row of each keyword's phrases once they are in
    // (and rid of repeats); false from it stops the run.
    static Outcome GenerateInto(const QStringList& keywords, const QStringList& templates,
                                const RegionChoice& region, ResultList& results,
                                const Options& options, std::stop_token stop,
                                const std::function<bool(qsizetype from)>& keywordDone);

    struct Size {
        std::uint64_t results = 0;
        std::uint64_t characters = 0; // UTF-16 units of all phrases together
    };
    // What Generate() would yield, computed from the lengths alone: no phrase is built, so it is
    // cheap however long the keywords are, and a run can be refused before it starts. The length
    // limit is counted exactly; repeats are not found without generating, so with dedupe this
    // is the most the run yields.
    static Size Measure(const QStringList& keywords, const QStringList& templates,
                        const RegionChoice& region, const Options& options = {});

    // The list a region template runs over, or null when it takes the single region value.
    static const QStringList* RegionListOf(const RegionChoice& region);

    // How many phrases Generate() yields, without generating them.
    static std::uint64_t CountResults(const QStringList& keywords, const QStringList& templates,
                                      const RegionChoice& region)
    {
        return Measure(keywords, templates, region).results;
    }
};

// Finds the phrases of GenerateWithOrigins() again from their tokens, building them again, so
// that a run need not keep what it yielded.
class PhraseRecall {
public:
    PhraseRecall(const QStringList& keywords, const QStringList& templates,
                 const RegionChoice& region);
    ~PhraseRecall();
    PhraseRecall(const PhraseRecall&) = delete;
    PhraseRecall& operator=(const PhraseRecall&) = delete;

    // The phrase of token, valid until the next call; origin is set to where it came from.
    QStringView At(std::uint64_t token, RowOrigin& origin);
    // Every token of the run is below this.
    std::uint64_t TokenLimit() const;

private:
    struct Inputs;
    std::unique_ptr<Inputs> m_inputs;
};
