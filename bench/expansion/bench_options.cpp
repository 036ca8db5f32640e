// Figures for the run options and export formats at the headline job's size (500 keywords x 20
// region templates over the whole country, 350,500 phrases): a run with and without dropping
// repeats (time, and peak memory in a process of its own), the expected count, and the CSV and
// XLSX exports. Prints figures; asserts nothing.
#include "ExpansionEngine.h"
#include "ResultExport.h"
#include "ResultList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

long PeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Job {
    QStringList keywords;
    QStringList templates;
    RegionChoice region = RegionChoice::Default();
};

Job Headline(bool repeated)
{
    Job job;
    // With repeated, every keyword comes twice, so half the phrases are repeats.
    for (int i = 0; i < 500; ++i)
        job.keywords.append(QStringLiteral("关键词%1").arg(repeated ? i / 2 : i));
    for (int i = 0; i < 20; ++i)
        job.templates.append(QStringLiteral("地域+主词+模板%1").arg(i));
    return job;
}

double BestMs(int runs, const std::function<void()>& fn)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// One case in this process: prints "<ms> <phrases> <peak KiB>".
int RunCase(const QString& name, const QString& folder)
{
    const long before = PeakRssKiB();
    const Job job = Headline(name.endsWith(u"-repeats"));
    const ExpansionOptions options{name.startsWith(u"dedupe"), 0};
    if (name.startsWith(u"plain") || name.startsWith(u"dedupe")) {
        qsizetype phrases = 0;
        const double ms = BestMs(5, [&] {
            ResultList list;
            const auto size =
                ExpansionEngine::Measure(job.keywords, job.templates, job.region, options);
            list.Reserve(qsizetype(size.results), qsizetype(size.characters));
            ExpansionEngine::GenerateInto(job.keywords, job.templates, job.region, list, options);
            phrases = list.Size();
        });
        std::printf("%.2f %lld %ld\n", ms, static_cast<long long>(phrases), PeakRssKiB() - before);
        return 0;
    }
    // An export of every phrase as the window picks them.
    ResultList list;
    ExpansionEngine::GenerateInto(job.keywords, job.templates, job.region, list);
    std::vector<int> rows(size_t(list.Size()));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    const QStringList picked = list.PickRows(rows);
    const long ready = PeakRssKiB();
    const auto format = name == u"xlsx" ? ResultExport::Format::Xlsx : ResultExport::Format::Csv;
    const auto target = ResultExport::TargetFor(folder + QStringLiteral("/all"), format);
    QElapsedTimer t;
    t.start();
    const bool written = ResultExport::WriteFile(target.path, picked, format);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("%.2f %lld %ld %lld %d\n", ms, static_cast<long long>(picked.size()),
                PeakRssKiB() - ready, static_cast<long long>(QFileInfo(target.path).size()),
                written ? 1 : 0);
    return 0;
}

QStringList RunChild(const QString& name, const QString& folder)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--case"), name, folder});
    child.waitForFinished(-1);
    return QString::fromUtf8(child.readAllStandardOutput()).simplified().split(u' ');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"--case")
        return RunCase(args[2], args[3]);

    QTemporaryDir dir;
    std::printf("run options, 500 keywords x 20 region templates x 全国 (350,500 phrases)\n");
    for (const char* repeats : {"", "-repeats"}) {
        const QStringList plain = RunChild(QStringLiteral("plain%1").arg(repeats), dir.path());
        const QStringList dedupe = RunChild(QStringLiteral("dedupe%1").arg(repeats), dir.path());
        std::printf("  %-26s plain %7.2f ms %6.1f MiB | dedupe %7.2f ms %6.1f MiB -> %6lld "
                    "phrases | x%.2f time, x%.2f memory\n",
                    *repeats ? "every keyword twice" : "no repeats", plain[0].toDouble(),
                    plain[2].toDouble() / 1024, dedupe[0].toDouble(), dedupe[2].toDouble() / 1024,
                    dedupe[1].toLongLong(), dedupe[0].toDouble() / plain[0].toDouble(),
                    dedupe[2].toDouble() / plain[2].toDouble());
    }

    const Job job = Headline(false);
    const QString text = job.keywords.join(QStringLiteral("\r\n"));
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        const QStringList keywords = ExpansionEngine::SplitKeywords(text);
        const auto size = ExpansionEngine::Measure(keywords, job.templates, job.region, {true, 12});
        Q_UNUSED(size);
        times.push_back(double(t.nsecsElapsed()) / 1e3);
    }
    std::sort(times.begin(), times.end());
    std::printf("  expected count (split + measure, length limit on)  median %.0f us, worst %.0f "
                "us\n",
                times[times.size() / 2], times.back());

    for (const char* format : {"csv", "xlsx"}) {
        const QStringList r = RunChild(QString::fromLatin1(format), dir.path());
        std::printf(
            "  export %-4s of %s phrases: %7.1f ms, %6.1f MiB more memory, %5.1f MB file%s\n",
            format, qPrintable(r.value(1)), r.value(0).toDouble(), r.value(2).toDouble() / 1024,
            r.value(3).toDouble() / 1e6, r.value(4) == u"1" ? "" : " (FAILED)");
    }
    return 0;
}
