// Package download from the reference services on loopback, beside curl fetching the same file.
// Usage: bench_download [MiB]  (default 100). Prints throughput and peak memory; asserts nothing.
#include "CHttpDownFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 3;

long PeakRssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

bool WritePackage(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::vector<quint32> block(1 << 18);
    QRandomGenerator generator(42);
    for (qint64 written = 0; written < bytes;) {
        generator.fillRange(block.data(), block.size());
        const qint64 chunk = std::min<qint64>(bytes - written, qint64(block.size() * 4));
        file.write(reinterpret_cast<const char*>(block.data()), chunk);
        written += chunk;
    }
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds for one download of url into dir with our client; negative on failure.
double OwnDownload(const std::string& url, const QString& dir)
{
    QElapsedTimer timer;
    timer.start();
    CHttpDownFile download;
    std::string localPath;
    QString message;
    if (!download.Download(url, dir.toStdString(), localPath, message))
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

// Seconds curl itself reports for the transfer (its process start is not counted).
double CurlDownload(const QString& curl, const std::string& url, const QString& target)
{
    QProcess process;
    process.start(curl,
                  {"-s", "-f", "-o", target, "-w", "%{time_total}", QString::fromStdString(url)});
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = process.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const QString services = QDir(QCoreApplication::applicationDirPath()).filePath("qrvn-services");
    const QString curl = QStandardPaths::findExecutable("curl");

    QTemporaryDir dir;
    const QString small = dir.filePath("small.zip");
    const QString large = dir.filePath("QRVN_bench.zip");
    if (!WritePackage(small, 10 << 20) || !WritePackage(large, mib << 20)) {
        std::fprintf(stderr, "cannot write the packages\n");
        return 1;
    }

    QProcess server;
    server.start(services, {"serve", "--data", dir.filePath("data"), "--listen", "127.0.0.1:0"});
    QString base;
    while (server.waitForReadyRead(10000)) {
        const auto match = QRegularExpression("listening on (\\S+)")
                               .match(QString::fromUtf8(server.readAllStandardOutput()));
        if (match.hasMatch()) {
            base = match.captured(1);
            break;
        }
    }
    if (base.isEmpty()) {
        std::fprintf(stderr, "reference services did not start (%s)\n", qPrintable(services));
        return 1;
    }
    const auto publish = [&](const QString& package) {
        return QProcess::execute(services, {"publish", "--data", dir.filePath("data"), "--version",
                                            "9.9", "--package", package}) == 0;
    };
    const QString out = dir.filePath("out");
    QDir().mkpath(out);

    // Peak memory after a 10 MiB package, then after the large one: flat means equal.
    publish(small);
    OwnDownload((base + "/packages/small.zip").toStdString(), out);
    const long rssSmall = PeakRssKiB();

    publish(large);
    const std::string url = (base + "/packages/QRVN_bench.zip").toStdString();
    std::vector<double> own;
    std::vector<double> viaCurl;
    for (int run = 0; run < kRuns; ++run) {
        own.push_back(OwnDownload(url, out));
        if (!curl.isEmpty())
            viaCurl.push_back(CurlDownload(curl, url, dir.filePath("curl.zip")));
    }
    const long rssLarge = PeakRssKiB();
    server.terminate();
    server.waitForFinished(10000);

    if (std::any_of(own.begin(), own.end(), [](double s) { return s < 0; })) {
        std::fprintf(stderr, "package download failed\n");
        return 1;
    }
    const double ownRate = mib / Median(own);
    std::printf("package download of %lld MiB on loopback (median of %d runs)\n", mib, kRuns);
    std::printf("  CHttpDownFile : %8.1f MiB/s\n", ownRate);
    if (!viaCurl.empty() &&
        std::none_of(viaCurl.begin(), viaCurl.end(), [](double s) { return s < 0; })) {
        const double curlRate = mib / Median(viaCurl);
        std::printf("  curl          : %8.1f MiB/s\n", curlRate);
        std::printf("  ratio         : %8.1f %% of curl (goal: at least 80 %%)\n",
                    100.0 * ownRate / curlRate);
    } else {
        std::printf("  curl          : not available\n");
    }
    std::printf("peak memory: %.1f MiB after a 10 MiB package, %.1f MiB after %lld MiB\n",
                rssSmall / 1024.0, rssLarge / 1024.0, mib);
    return 0;
}
