// Expansion throughput and memory for the headline job (500 keywords x 20 region templates over
// the whole country) and ten times it, into the list the window shows: its bytes a result, of
// which the origins of the rows (their keyword, template and region) cost the table of keyword
// and template pairs, as the rest shares the eight bytes of a row's end. Prints figures; asserts
// nothing.
#include "ExpansionEngine.h"
#include "ExportWriter.h"
#include "ResultList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

long PeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void RunCase(int keywordCount, const QString& folder)
{
    QStringList keywords;
    for (int i = 0; i < keywordCount; ++i)
        keywords.append(QStringLiteral("关键词%1").arg(i));
    QStringList templates;
    for (int i = 0; i < 20; ++i)
        templates.append(QStringLiteral("地域+主词+模板%1").arg(i));
    const RegionChoice region = RegionChoice::Default();

    // Into the compact list the window shows, each row with its origin.
    ResultList list;
    QElapsedTimer timer;
    timer.start();
    ExpansionEngine::GenerateInto(keywords, templates, region, list);
    const double generateSeconds = timer.nsecsElapsed() / 1e9;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < list.Size(); ++i)
        characters += list.At(i).size();
    const double originBytes = double(list.OriginTableBytes());
    const double bytesPerResult =
        (double(characters * 2 + list.Size() * 8) + originBytes) / double(list.Size());

    // Straight into a GBK export file.
    const QString path = folder + QStringLiteral("/export.txt");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    timer.restart();
    ExportWriter writer(file);
    for (qsizetype i = 0; i < list.Size(); ++i)
        writer.Write(list.RowText(i));
    writer.Finish();
    file.close();
    const double exportSeconds = timer.nsecsElapsed() / 1e9;
    const double megabytes = double(QFile(path).size()) / (1024.0 * 1024.0);

    std::printf("%-28s %10lld results  %12.0f results/s  %6.1f bytes/result (origins %.2f: "
                "%.0f KiB)  export %7.1f MB/s (%.1f MB)  peak RSS %ld MiB\n",
                qPrintable(QStringLiteral("%1 keywords x 20 x 全国").arg(keywordCount)),
                static_cast<long long>(list.Size()), double(list.Size()) / generateSeconds,
                bytesPerResult, originBytes / double(list.Size()), originBytes / 1024,
                megabytes / exportSeconds, megabytes, PeakRssKiB() / 1024);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    RunCase(500, dir.path());
    RunCase(5000, dir.path());
    return 0;
}
