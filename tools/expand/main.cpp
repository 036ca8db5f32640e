#include "ExpandCommand.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char* argv[])
{
#ifdef SIGPIPE
    // A reader that went away is a failed write (status 1), not a silent end by signal.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    QCoreApplication app(argc, argv);
    QString error;
    bool helpShown = false;
    const auto command = ExpandCommand::Parse(QCoreApplication::arguments(), error, helpShown);
    if (helpShown)
        return 0;
    if (command) {
        const int status = command->Run(error);
        if (status == 0)
            return 0;
        std::fprintf(stderr, "qrvn-expand: %s\n", qPrintable(error));
        return status;
    }
    std::fprintf(stderr, "qrvn-expand: %s\n", qPrintable(error));
    return ExpandCommand::kBadInput;
}
