// The document: the program has one, and it holds nothing. A file named on the command line
// becomes its path and title; nothing is read from it. Saving writes the empty document, but
// never over a file that holds data: that file is someone's notes, or a trial file given by
// mistake, and is left as it is.
#pragma once

#include "host/types.h"

#include <functional>
#include <string>

class CHost;

class CHalvrenDoc
{
public:
    explicit CHalvrenDoc(CHost& host) : m_host(host) {}

    BOOL OnNewDocument();
    // Only a regular file that can be opened (a pipe with no writer would block for good).
    BOOL OnOpenDocument(const std::string& path);
    BOOL OnSaveDocument(const std::string& path);
    // ID_FILE_SAVE, ID_FILE_SAVE_AS; false for any other command.
    bool OnCmdMsg(UINT nID);
    void OnFileSave();
    void OnFileSaveAs();

    const std::string& GetPathName() const { return m_strPathName; }
    // The path and the title from its file name; the path goes on the recent-file list.
    void SetPathName(const std::string& path);
    const std::string& GetTitle() const { return m_strTitle; }
    // An empty title is "Untitled".
    void SetTitle(const std::string& title);

    // Told of a new title (the frame's) and of a path to remember (the recent-file list).
    std::function<void()> m_onTitleChanged;
    std::function<void(const std::string&)> m_onPathNamed;

private:
    bool DoSave(const std::string& path);

    CHost& m_host;
    std::string m_strPathName;
    std::string m_strTitle;
};
