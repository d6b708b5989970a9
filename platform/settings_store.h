// Where the program keeps its settings (the recent-file list among them): a file on the
// desktop, memory in the headless runs.
#pragma once

#include <string>

// Settings storage for the application's profile (the recent-file list among them).
class CSettingsStore
{
public:
    virtual ~CSettingsStore() = default;
    virtual std::string GetString(const std::string& section, const std::string& key,
                                  const std::string& def) = 0;
    virtual bool WriteString(const std::string& section, const std::string& key,
                             const std::string& value) = 0;
    virtual void DeleteEntry(const std::string& section, const std::string& key) = 0;
    // Writes what this run changed, if it changed anything; false when it could not.
    virtual bool Flush() = 0;
    // Takes in what was stored since the settings were read (by another instance of the
    // program), keeping this run's changes that are not written yet.
    virtual void Reload() {}
    // Where the settings live, for messages and tests ("" when kept in memory).
    virtual std::string Location() const = 0;
};
