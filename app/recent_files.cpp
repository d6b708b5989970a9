/*
 * Keeps paths newest first and copies them to and from numbered settings entries, File1 being the
 * newest. Adding changes only memory; the store follows at the next write.
 */
#include "app/recent_files.h"

#include <algorithm>

CRecentFileList::CRecentFileList(std::size_t nSize, CSettingsStore* pStore)
    : m_nSize(nSize), m_pStore(pStore)
{
}

void CRecentFileList::ReadList()
{
    m_entries.clear();
    if (!m_pStore)
        return;
    for (std::size_t i = 1; i <= m_nSize; ++i)
    {
        // Empty entries are skipped, so File1 and File3 alone become the first two.
        const std::string path =
            m_pStore->GetString("Recent File List", "File" + std::to_string(i), std::string());
        if (!path.empty())
            m_entries.push_back(path);
    }
}

void CRecentFileList::WriteList()
{
    if (!m_pStore)
        return;
    // Visits all slots, so a shorter list leaves no old paths behind.
    for (std::size_t i = 1; i <= m_nSize; ++i)
    {
        const std::string key = "File" + std::to_string(i);
        if (i <= m_entries.size())
            m_pStore->WriteString("Recent File List", key, m_entries[i - 1]);
        else
            m_pStore->DeleteEntry("Recent File List", key);
    }
    m_pStore->Flush();
}

void CRecentFileList::Add(const std::string& path)
{
    // Adding B to A, B gives B, A.
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > m_nSize)
        m_entries.resize(m_nSize);
}
