// qrvn-services: the maker's account, feedback and download services for local use and tests.
#include "MakerServices.h"
#include "RequestGate.h"
#include "ServicesStore.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <map>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kListenBacklog = 512;
constexpr int kInnerWorkers = 64;

constexpr const char* kUsage =
    "usage: qrvn-services serve --data DIR --listen HOST:PORT | add-account --data DIR NAME "
    "PASSWORD | publish --data DIR --version V --package FILE.zip [--deb FILE.deb] [--forced] | "
    "unpublish --data DIR | feedback --data DIR";

struct Arguments {
    std::string command;
    std::map<std::string, std::string> options;
    bool forced = false;
    std::vector<std::string> positional;
};

int BadArguments(const std::string& why)
{
    std::cerr << "qrvn-services: " << why << " (" << kUsage << ")\n";
    return 2;
}

bool Parse(int argc, char** argv, Arguments& args, std::string& error)
{
    if (argc < 2) {
        error = "missing command";
        return false;
    }
    args.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--forced") {
            args.forced = true;
        } else if (arg == "--data" || arg == "--listen" || arg == "--version" ||
                   arg == "--package" || arg == "--deb") {
            if (i + 1 >= argc) {
                error = "missing value after " + arg;
                return false;
            }
            args.options[arg] = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            error = "unknown option " + arg;
            return false;
        } else {
            args.positional.push_back(arg);
        }
    }
    return true;
}

bool SplitListen(const std::string& listen, std::string& host, int& port)
{
    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    host = listen.substr(0, colon);
    const std::string digits = listen.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(digits);
    return port <= 65535;
}

int Serve(ServicesStore& store, const std::string& listen)
{
    std::string host;
    int port = 0;
    if (!SplitListen(listen, host, port))
        return BadArguments("bad --listen address " + listen);

    // SIGINT and SIGTERM are taken by a waiting thread that stops the server cleanly.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // The library's server listens on a private loopback port; the public address belongs to
    // the gate, which passes only complete requests on to it.
    httplib::Server server;
    // Answers are quick once a request is whole; only a slow reader of a package holds a worker.
    server.new_task_queue = [] { return new httplib::ThreadPool(kInnerWorkers); };
    // The library listens with a queue of five connections not yet accepted: with many requests
    // passed on at once, the rest would wait a second or more for their connection to be
    // retried. The queue is made longer once the socket listens (a second listen() only changes
    // its length).
    int innerListener = -1;
    server.set_socket_options([&innerListener](socket_t socket) {
        httplib::default_socket_options(socket);
        innerListener = socket;
    });
    const int innerPort = server.bind_to_any_port("127.0.0.1");
    if (innerListener >= 0)
        ::listen(innerListener, kListenBacklog);
    const int listener = RequestGate::Listen(host, port, kListenBacklog);
    if (innerPort < 0 || listener < 0) {
        std::cerr << "qrvn-services: cannot listen on " << listen << "\n";
        if (listener >= 0)
            ::close(listener);
        return 1;
    }
    RequestGate::Limits limits;
    limits.maxBodyBytes = MakerServices::kMaxPayloadBytes;
    RequestGate gate(listener, innerPort, limits);
    const std::string base = "http://" + host + ":" + std::to_string(port);
    MakerServices services(store, base);
    services.Register(server);
    std::atomic<bool> innerEnded{false};
    std::thread inner([&server, &innerEnded] {
        server.listen_after_bind();
        innerEnded = true;
    });
    // Stopped only once it runs: a stop before that would be lost.
    while (!server.is_running() && !innerEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::atomic<bool> finished{false};
    std::thread stopper([&gate, &finished, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        if (!finished)
            gate.Stop();
    });
    std::cout << "qrvn-services listening on " << base << std::endl;
    gate.Run();
    finished = true;
    // The gate may also have stopped on its own: wake the waiting thread so it can end.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    server.stop();
    inner.join();
    std::cout << "qrvn-services stopped" << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments args;
    std::string error;
    if (!Parse(argc, argv, args, error))
        return BadArguments(error);
    static const std::map<std::string, size_t> positionalCount = {
        {"serve", 0}, {"add-account", 2}, {"publish", 0}, {"unpublish", 0}, {"feedback", 0}};
    const auto known = positionalCount.find(args.command);
    if (known == positionalCount.end())
        return BadArguments("unknown command " + args.command);
    if (args.positional.size() != known->second)
        return BadArguments("wrong number of arguments for " + args.command);
    if (!args.options.count("--data"))
        return BadArguments("--data DIR is required");
    if (args.command == "serve" && !args.options.count("--listen"))
        return BadArguments("--listen HOST:PORT is required");
    std::vector<long> version;
    if (args.command == "publish" &&
        (!args.options.count("--package") || !args.options.count("--version") ||
         !ParseVersion(args.options["--version"], version)))
        return BadArguments("publish needs --version N.N.N.N and --package FILE.zip");
    if (args.command == "add-account" && args.positional[0].empty())
        return BadArguments("account name is empty");

    ServicesStore store;
    if (!store.Open(args.options["--data"], error)) {
        std::cerr << "qrvn-services: " << error << "\n";
        return 1;
    }

    if (args.command == "serve")
        return Serve(store, args.options["--listen"]);
    if (args.command == "add-account") {
        if (!store.AddAccount(args.positional[0], args.positional[1])) {
            std::cerr << "qrvn-services: cannot store the account\n";
            return 1;
        }
        std::cout << "account " << args.positional[0] << " stored\n";
        return 0;
    }
    if (args.command == "publish") {
        const std::filesystem::path package = args.options["--package"];
        if (!std::filesystem::is_regular_file(package))
            return BadArguments("no such package " + package.string());
        const bool withDeb = args.options.count("--deb") != 0;
        const std::filesystem::path deb = withDeb ? args.options["--deb"] : std::string();
        if (withDeb && !std::filesystem::is_regular_file(deb))
            return BadArguments("no such package " + deb.string());
        if (!store.Publish(args.options["--version"], package, deb, args.forced, error)) {
            std::cerr << "qrvn-services: " << error << "\n";
            return 1;
        }
        std::cout << "published " << package.filename().string()
                  << (deb.empty() ? "" : " and " + deb.filename().string()) << " as version "
                  << args.options["--version"] << (args.forced ? " (forced)" : "") << "\n";
        return 0;
    }
    if (args.command == "unpublish") {
        if (!store.Unpublish()) {
            std::cerr << "qrvn-services: cannot change the store\n";
            return 1;
        }
        std::cout << "nothing published\n";
        return 0;
    }
    const auto rows = store.ListFeedback();
    for (const auto& row : rows) {
        std::cout << "#" << row.id << " " << row.received << " [" << row.appversion << "] "
                  << row.machine << "\n  contact: " << row.contact << "\n  content: " << row.content
                  << "\n  system: " << row.os << ", " << row.memory << ", " << row.cpu << "\n";
    }
    std::cout << rows.size() << " feedback item(s)\n";
    return 0;
}
