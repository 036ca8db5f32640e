#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The reference services' own SQLite store (services.db in the data folder) and its package
// folder. Every call opens a short-lived connection, so a command run beside a serving process
// takes effect at once.
class ServicesStore {
public:
    struct Account {
        std::string name;
        std::string digest;
        std::string truename;
        std::string comname;
        std::string score;
        std::string jointime;
        std::string levelname;
    };
    struct Publication {
        std::string version;
        bool forced = false;
        std::string file;    // name inside the package folder: the zip for Update
        std::string debFile; // the same version as a system package; empty when none
    };
    struct FeedbackRow {
        long long id = 0;
        std::string received;
        std::string contact;
        std::string content;
        std::string os;
        std::string memory;
        std::string cpu;
        std::string machine;
        std::string appversion;
    };

    // Creates the folder, the store and the package folder when missing; false on failure.
    bool Open(const std::filesystem::path& dataDir, std::string& error);

    bool AddAccount(const std::string& name, const std::string& password);
    std::optional<Account> FindAccount(const std::string& name) const;

    // Returns the new start id, or 0 when it could not be stored.
    long long RecordStart(const std::string& machine, const std::string& version,
                          const std::string& clientTime);
    bool RecordExit(const std::string& startId);

    bool AddFeedback(const FeedbackRow& row);
    std::vector<FeedbackRow> ListFeedback() const;

    // Copies the packages in, then publishes them; the old publication stays until the copies
    // are complete. debPackage (empty for none) serves copies installed by a system package.
    bool Publish(const std::string& version, const std::filesystem::path& package,
                 const std::filesystem::path& debPackage, bool forced, std::string& error);
    bool Unpublish();
    std::optional<Publication> Published() const;
    std::filesystem::path PackageDir() const { return m_dir / "packages"; }

private:
    std::filesystem::path m_dir;
    std::string m_dbPath;
};
