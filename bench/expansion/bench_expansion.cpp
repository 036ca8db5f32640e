// Expansion throughput and memory for the headline job (500 keywords x 20 region templates over
// the whole country) and ten times it. Prints figures; asserts nothing.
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

    // Into the compact list the window shows.
    ResultList list;
    QElapsedTimer timer;
    timer.start();
    ExpansionEngine::Generate(keywords, templates, region,
                              [&](QStringView p) { return list.Append(p); });
    const double generateSeconds = timer.nsecsElapsed() / 1e9;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < list.Size(); ++i)
        characters += list.At(i).size();
    const double bytesPerResult = double(characters * 2 + list.Size() * 8) / double(list.Size());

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

    std::printf("%-28s %10lld results  %12.0f results/s  %6.1f bytes/result  "
                "export %7.1f MB/s (%.1f MB)  peak RSS %ld MiB\n",
                qPrintable(QStringLiteral("%1 keywords x 20 x 全国").arg(keywordCount)),
                static_cast<long long>(list.Size()), double(list.Size()) / generateSeconds,
                bytesPerResult, megabytes / exportSeconds, megabytes, PeakRssKiB() / 1024);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    RunCase(500, dir.path());
    RunCase(5000, dir.path());
    return 0;
}
