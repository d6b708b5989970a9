// The four-entry most-recently-used list, kept in the application's settings.
#pragma once

#include "platform/settings_store.h"

#include <cstddef>
#include <string>
#include <vector>

class CRecentFileList
{
public:
    CRecentFileList(std::size_t nSize, CSettingsStore* pStore);
    void ReadList();
    void WriteList();
    // A path already listed moves to the front; past the size limit the oldest drops out.
    void Add(const std::string& path);
    const std::vector<std::string>& Entries() const { return m_entries; }

private:
    std::size_t m_nSize;
    // Not deleted here; null keeps the list in memory only.
    CSettingsStore* m_pStore;
    std::vector<std::string> m_entries;
};
