#include "ExpansionRun.h"

#include "ExpansionEngine.h"
#include "StructureExport.h"
#include "TextRules.h"

#include <QtConcurrent/QtConcurrentRun>

#include <new>

ExpansionRun::ExpansionRun(QObject* parent)
    : QObject(parent)
{
    connect(&m_run, &QFutureWatcherBase::finished, this, [this] {
        const RunResult r = m_run.result();
        m_lastRunSize = r.phrases;
        m_results = r.results;
        emit runFinished(r.outcome);
    });
    connect(&m_copy, &QFutureWatcherBase::finished, this,
            [this] { emit copyReady(m_copy.result()); });
    connect(&m_export, &QFutureWatcherBase::finished, this, [this] {
        const ExportResult r = m_export.result();
        emit exportFinished(r.written, r.target, r.note);
    });
}

ExpansionRun::~ExpansionRun()
{
    // A run still going when the window closes stops at the next keyword; its rows are dropped.
    m_stop.request_stop();
}

QString ExpansionRun::CheckStart(const QString& keywordText, const QString& hint,
                                 const QStringList& templates)
{
    const QStringView text = TextRules::Trimmed(keywordText);
    if (text.isEmpty() || text == hint)
        return kNoKeywordsMessage;
    if (templates.isEmpty())
        return kNoTemplatesMessage;
    return {};
}

std::uint64_t ExpansionRun::Estimate(const QString& keywordText, const QStringList& templates,
                                     const RegionChoice& region, const ExpansionOptions& options)
{
    const QStringList keywords = ExpansionEngine::SplitKeywords(TextRules::Trimmed(keywordText));
    return ExpansionEngine::Measure(keywords, templates, region, options).results;
}

ExpansionRun::RunResult ExpansionRun::Work(const QString& keywordText, const QStringList& templates,
                                           const RegionChoice& region,
                                           const ExpansionOptions& options, std::stop_token stop)
{
    RunResult r;
    try {
        const QStringList keywords =
            ExpansionEngine::SplitKeywords(TextRules::Trimmed(keywordText));
        const ExpansionEngine::Size size =
            ExpansionEngine::Measure(keywords, templates, region, options);
        r.phrases = size.results;
        if (!ResultList::CanHold(size.results, size.characters)) {
            r.outcome = Outcome::TooLarge;
            return r;
        }
        auto list = std::make_shared<ResultList>();
        list->Reserve(qsizetype(size.results), qsizetype(size.characters));
        const auto outcome =
            ExpansionEngine::GenerateInto(keywords, templates, region, *list, options, stop);
        if (outcome == ExpansionEngine::Outcome::Cancelled)
            r.outcome = Outcome::Cancelled;
        else if (outcome == ExpansionEngine::Outcome::SinkRefused)
            r.outcome = Outcome::OutOfMemory;
        else
            r.results = std::move(list);
    } catch (const std::bad_alloc&) {
        r.outcome = Outcome::OutOfMemory;
        r.results.reset();
    }
    return r;
}

void ExpansionRun::Start(const QString& keywordText, const QStringList& templates,
                         const RegionChoice& region, const ExpansionOptions& options)
{
    if (IsRunning())
        return;
    m_results.reset();
    m_stop = std::stop_source();
    m_run.setFuture(QtConcurrent::run(&ExpansionRun::Work, keywordText, templates, region, options,
                                      m_stop.get_token()));
}

QString ExpansionRun::RowText(int row) const
{
    if (!m_results || row < 0 || row >= m_results->Size())
        return {};
    return m_results->RowText(row).toString();
}

void ExpansionRun::ClearAll()
{
    m_results.reset();
}

void ExpansionRun::ClearRows(const std::vector<int>& rows)
{
    if (m_results)
        m_results = std::make_shared<const ResultList>(m_results->Without(rows));
}

void ExpansionRun::StartCopy(const std::vector<int>& rows)
{
    m_copy.setFuture(QtConcurrent::run([results = m_results, rows] {
        return results ? ResultExport::ClipboardText(results->PickRows(rows)) : QString();
    }));
}

void ExpansionRun::StartExport(const std::vector<int>& rows, const QString& chosenPath,
                               ResultExport::Format format)
{
    m_export.setFuture(QtConcurrent::run([results = m_results, rows, chosenPath, format] {
        ExportResult r;
        r.target = ResultExport::TargetFor(chosenPath, format);
        const QStringList picked = results ? results->PickRows(rows) : QStringList();
        r.written = ResultExport::WriteFile(r.target.path, picked, format);
        return r;
    }));
}

void ExpansionRun::StartStructureExport(const std::vector<int>& rows, const QString& chosenPath,
                                        ResultExport::Format format,
                                        const StructureOptions& options)
{
    m_export.setFuture(QtConcurrent::run([results = m_results, rows, chosenPath, format, options] {
        ExportResult r;
        r.target = ResultExport::TargetFor(chosenPath, format);
        const ResultList empty;
        const ResultList& list = results ? *results : empty;
        StructureExport out(
            r.target.path,
            format == ResultExport::Format::Xlsx ? StructureExport::Format::Xlsx
                                                 : StructureExport::Format::Csv,
            options, list.Names(),
            [&](std::uint64_t row, RowOrigin& origin) {
                origin = list.OriginAt(qsizetype(row));
                return list.RowText(qsizetype(row));
            },
            std::uint64_t(list.Size()), std::uint64_t(rows.size()));
        if (out.Open()) {
            for (const int row : rows) {
                if (row >= 0 && row < list.Size())
                    out.Add(list.RowText(row), list.OriginAt(row), std::uint64_t(row));
            }
            r.written = out.Finish();
        }
        r.note = StructureExport::Note(out.Repeats(), out.TooLong());
        return r;
    }));
}

QString ExpansionRun::MessageFor(Outcome outcome, std::uint64_t phrases)
{
    switch (outcome) {
    case Outcome::Completed:
    case Outcome::Cancelled:
        break;
    case Outcome::TooLarge:
        return QStringLiteral("本次拓词将产生 %1 条结果，超出了软件能够容纳的数量，"
                              "请减少关键词、模板或地域后重试！")
            .arg(phrases);
    case Outcome::OutOfMemory:
        return QStringLiteral("内存不足，本次拓词未能完成，请减少关键词、模板或地域后重试！");
    }
    return {};
}
