// The reference services under load on loopback: CLIENTS clients at once for SECONDS seconds of
// sign-ins, start and end reports and feedback, each through the program's own client code.
// Usage: bench_services_load [CLIENTS] [SECONDS]   (default 200 clients, 60 s)
// Prints requests, failures, latency per exchange and the server's memory over the run, and
// checks on the server's store that no report and no feedback went missing. Asserts nothing;
// the exit status is 1 when a request that should have succeeded failed or a row is missing.
#include "AccountStore.h"
#include "CNetworkClient.h"
#include "Database.h"
#include "Feedback.h"
#include "SignIn.h"
#include "Statement.h"
#include "UsageNotice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum Exchange { kSignIn, kStartReport, kEndReport, kFeedback, kExchanges };
const char* const kNames[kExchanges] = {"sign-in", "start report", "end report", "feedback"};

struct Tally {
    std::vector<double> latencyMs[kExchanges];
    long failures[kExchanges] = {};
    std::string firstFailure;
};

long RssKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double Percentile(std::vector<double>& values, double p)
{
    if (values.empty())
        return 0;
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size())));
    std::nth_element(values.begin(), values.begin() + long(at), values.end());
    return values[at];
}

long long Count(const std::string& db, const std::string& sql)
{
    Database database;
    if (!database.Open(db))
        return -1;
    Statement query(database, sql);
    return query.NextRow() ? query.ColumnInt(0) : -1;
}

// One client: sign-in, start report, feedback, end report, over and over until the deadline.
void Client(int id, const std::string& base, const QString& folder, Clock::time_point deadline,
            Tally& tally, std::atomic<long>& endsSent)
{
    const std::string store = (folder + QStringLiteral("/client%1.db").arg(id)).toStdString();
    AccountStore::ApplySchemaScript(store, std::string(AccountStore::kCreateAccountTable), "text");
    const std::string mac = "00:16:3E:" + std::to_string(10 + id % 90) + ":00:01";
    const Feedback::SystemInfo info{"Debian GNU/Linux 12", "8GB", "64", "x86-64 CPU"};
    CNetworkClient client;
    const auto timed = [&](Exchange exchange, auto&& run) {
        const auto start = Clock::now();
        const std::string failure = run();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        tally.latencyMs[exchange].push_back(ms);
        if (!failure.empty()) {
            ++tally.failures[exchange];
            if (tally.firstFailure.empty())
                tally.firstFailure = std::string(kNames[exchange]) + ": " + failure;
        }
    };
    for (int round = 0; Clock::now() < deadline; ++round) {
        timed(kSignIn, [&] {
            CurrentAccountRecord account;
            SignIn::BeginAttempt(account, u"demo", SignIn::DigestFor(u"demo123", {}));
            const SignIn::Attempt attempt = SignIn::SendRequest(base, account);
            if (attempt.result != SignIn::Attempt::Result::ReplyArrived)
                return std::string("no reply");
            const SignIn::ReplyOutcome outcome = SignIn::HandleReply(
                attempt.reply, attempt.nonce,
                {store, u"demo"_qs, account.passwordDigest, true, false}, account);
            return outcome.signedIn ? std::string() : outcome.message.toStdString();
        });
        std::string startId;
        timed(kStartReport, [&] {
            startId = UsageNotice::SendStartNotification(client, base, mac, "1.0.2.0");
            return startId.empty() ? std::string("no start id") : std::string();
        });
        timed(kFeedback, [&] {
            const QString content = QStringLiteral("负载 %1-%2 导出后乱码").arg(id).arg(round);
            const Feedback::Outcome outcome =
                Feedback::Submit(client, base, {content, u"10000"_qs, 0}, info, mac);
            return outcome.accepted ? std::string() : outcome.message.toStdString();
        });
        if (!startId.empty()) {
            timed(kEndReport, [&] {
                UsageNotice::SendExitNotification(client, base, mac, startId);
                ++endsSent;
                return std::string(); // the reply is not read; the server's store tells
            });
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int clients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    curl_global_init(CURL_GLOBAL_ALL);

    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("services"));
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/qrvn-services");
    if (QProcess::execute(program, {"add-account", "--data", data, "demo", "demo123"}) != 0) {
        std::fprintf(stderr, "cannot run %s\n", qPrintable(program));
        return 2;
    }
    QProcess server;
    server.start(program, {"serve", "--data", data, "--listen", "127.0.0.1:0"});
    std::string base;
    static const QRegularExpression listening("listening on (http://127\\.0\\.0\\.1:\\d+)");
    QByteArray seen;
    while (base.empty() && server.waitForReadyRead(5000)) {
        seen += server.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(seen));
        if (match.hasMatch())
            base = match.captured(1).toStdString();
    }
    if (base.empty()) {
        std::fprintf(stderr, "the services did not come up\n");
        return 2;
    }
    const qint64 pid = server.processId();
    const QString folder = dir.filePath(QStringLiteral("clients"));
    QDir().mkpath(folder);

    std::printf("%d clients for %d s against %s (server pid %lld)\n", clients, seconds,
                base.c_str(), pid);
    std::vector<Tally> tallies(size_t(clients), Tally{});
    std::atomic<long> endsSent{0};
    const long rssStart = RssKiB(pid);
    const auto begin = Clock::now();
    const auto deadline = begin + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(Client, i, base, folder, deadline, std::ref(tallies[size_t(i)]),
                             std::ref(endsSent));
    std::vector<long> rssSamples;
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::seconds(std::min(10, seconds)));
        rssSamples.push_back(RssKiB(pid));
    }
    for (std::thread& thread : threads)
        thread.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    const long rssEnd = RssKiB(pid);

    Tally all;
    for (Tally& tally : tallies) {
        for (int e = 0; e < kExchanges; ++e) {
            all.latencyMs[e].insert(all.latencyMs[e].end(), tally.latencyMs[e].begin(),
                                    tally.latencyMs[e].end());
            all.failures[e] += tally.failures[e];
        }
        if (all.firstFailure.empty())
            all.firstFailure = tally.firstFailure;
    }
    long requests = 0;
    long failures = 0;
    std::printf("\n%-13s %9s %8s %9s %9s %9s %9s\n", "exchange", "requests", "failed", "p50 ms",
                "p95 ms", "p99 ms", "max ms");
    for (int e = 0; e < kExchanges; ++e) {
        std::vector<double>& ms = all.latencyMs[e];
        requests += long(ms.size());
        failures += all.failures[e];
        const double max = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
        std::printf("%-13s %9zu %8ld %9.1f %9.1f %9.1f %9.1f\n", kNames[e], ms.size(),
                    all.failures[e], Percentile(ms, 0.50), Percentile(ms, 0.95),
                    Percentile(ms, 0.99), max);
    }
    std::printf("%-13s %9ld %8ld   (%.0f requests/s over %.1f s)\n", "all", requests, failures,
                double(requests) / elapsed, elapsed);
    if (!all.firstFailure.empty())
        std::printf("first failure: %s\n", all.firstFailure.c_str());

    // The server's own record: every accepted feedback and every report is stored once.
    server.terminate();
    server.waitForFinished(10000);
    const std::string db = (data + QStringLiteral("/services.db")).toStdString();
    const long long rows = Count(db, "SELECT COUNT(*) FROM feedback");
    const long long accepted = long(all.latencyMs[kFeedback].size()) - all.failures[kFeedback];
    const long long starts = Count(db, "SELECT COUNT(*) FROM usage");
    const long long ends = Count(db, "SELECT COUNT(*) FROM usage WHERE ended IS NOT NULL");
    const long long startsOk =
        long(all.latencyMs[kStartReport].size()) - all.failures[kStartReport];
    std::printf("\nfeedback rows stored %lld, accepted %lld; start reports stored %lld, answered "
                "%lld; end reports stored %lld, sent %ld\n",
                rows, accepted, starts, startsOk, ends, endsSent.load());
    std::printf("server memory (RSS): start %ld KiB, end %ld KiB, samples every 10 s:", rssStart,
                rssEnd);
    for (long sample : rssSamples)
        std::printf(" %ld", sample);
    std::printf(" KiB\n");
    curl_global_cleanup();
    const bool sound = failures == 0 && rows == accepted && starts == startsOk && ends == endsSent;
    return sound ? 0 : 1;
}
