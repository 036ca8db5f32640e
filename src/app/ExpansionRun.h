#pragma once

#include "ExpansionEngine.h"
#include "RegionChoice.h"
#include "ResultExport.h"
#include "ResultList.h"
#include "StructureOptions.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stop_token>
#include <vector>

// The state behind the main window's result list: an expansion run on a worker thread, the
// rows it produced, and the copy and export jobs that read them. Results are immutable once a
// run has made them; clearing makes a new list, so a copy or export under way keeps reading the
// rows it was started with.
class ExpansionRun : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Completed,
        TooLarge,    // refused before generating: more than a window can hold
        OutOfMemory, // memory ran out while generating
        Cancelled,
    };

    static inline const QString kNoKeywordsMessage = QStringLiteral("请输入关键词！");
    static inline const QString kNoTemplatesMessage = QStringLiteral("请选择拓词模板！");

    explicit ExpansionRun(QObject* parent = nullptr);
    ~ExpansionRun() override;

    // The start command's checks, in order: the message to show, or empty when a run may start.
    // hint is the keyword box's hint, which counts as no keyword.
    static QString CheckStart(const QString& keywordText, const QString& hint,
                              const QStringList& templates);

    // Starts a run on a worker: the keyword text (CR LF line breaks) is trimmed and split, then
    // expanded with the options. The previous rows are dropped at once. runFinished() follows.
    void Start(const QString& keywordText, const QStringList& templates, const RegionChoice& region,
               const ExpansionOptions& options = {});

    // How many phrases a run would give (at most, with dedupe), from the lengths alone.
    static std::uint64_t Estimate(const QString& keywordText, const QStringList& templates,
                                  const RegionChoice& region, const ExpansionOptions& options);
    bool IsRunning() const { return m_run.isRunning(); }

    std::shared_ptr<const ResultList> Results() const { return m_results; }
    qsizetype RowCount() const { return m_results ? m_results->Size() : 0; }
    QString RowText(int row) const;
    // Phrases the last run would have made (also when it was refused).
    std::uint64_t LastRunSize() const { return m_lastRunSize; }

    void ClearAll();
    // Drops the given rows (ascending), keeping the others in order.
    void ClearRows(const std::vector<int>& rows);

    // The clipboard text of the given rows, built on a worker: copyReady() follows.
    void StartCopy(const std::vector<int>& rows);
    bool IsCopying() const { return m_copy.isRunning(); }
    // Writes the given rows to the file the chosen path and format make (chosenPath + ".txt"
    // for text) on a worker: exportFinished() follows.
    void StartExport(const std::vector<int>& rows, const QString& chosenPath,
                     ResultExport::Format format = ResultExport::Format::Txt);
    // Writes the given rows (ascending, in list order) as plans, units and keywords of an ad
    // platform's bulk import, CSV or XLSX, on a worker: exportFinished() follows, its note naming
    // the keywords left out.
    void StartStructureExport(const std::vector<int>& rows, const QString& chosenPath,
                              ResultExport::Format format, const StructureOptions& options);
    bool IsExporting() const { return m_export.isRunning(); }

    static QString MessageFor(Outcome outcome, std::uint64_t phrases);

signals:
    void runFinished(ExpansionRun::Outcome outcome);
    void copyReady(const QString& text);
    void exportFinished(bool written, const ResultExport::Target& target, const QString& note);

private:
    struct RunResult {
        Outcome outcome = Outcome::Completed;
        std::uint64_t phrases = 0;
        std::shared_ptr<const ResultList> results;
    };
    struct ExportResult {
        bool written = false;
        ResultExport::Target target;
        QString note;
    };

    static RunResult Work(const QString& keywordText, const QStringList& templates,
                          const RegionChoice& region, const ExpansionOptions& options,
                          std::stop_token stop);

    std::shared_ptr<const ResultList> m_results;
    std::uint64_t m_lastRunSize = 0;
    std::stop_source m_stop;
    QFutureWatcher<RunResult> m_run;
    QFutureWatcher<QString> m_copy;
    QFutureWatcher<ExportResult> m_export;
};
