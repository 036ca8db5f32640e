#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// The reference services run as a child process on a free loopback port for one test.
class ServicesProcess {
public:
    explicit ServicesProcess(QString dataDir);
    ~ServicesProcess();

    // Starts "serve" on 127.0.0.1 with a port the system picks; false when it does not come up.
    bool Start();
    // Runs one of the store commands against the same data folder; returns its exit status.
    int Run(const QStringList& arguments, QByteArray* output = nullptr) const;
    std::string BaseUrl() const { return m_baseUrl.toStdString(); }
    QString DataDir() const { return m_dataDir; }

    static QString Program();

private:
    QString m_dataDir;
    QString m_baseUrl;
    std::unique_ptr<QProcess> m_server;
};

// A loopback address where nothing listens, for transfer failures.
std::string DeadBaseUrl();
