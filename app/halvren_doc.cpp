/*
 * Keeps the document's path and title and carries out its open and save operations. The document
 * has no contents, so opening only proves that the file can be opened, and saving writes an empty
 * file. Save and Save As both go through DoSave, which settles on a target, has OnSaveDocument
 * write it and then passes it to SetPathName, which updates the title and runs the callbacks.
 */
#include "app/halvren_doc.h"

#include "app/resource.h"
#include "host/host.h"
#include "platform/regular_file.h"
#include "platform/safe_write.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string FileTitle(const std::string& path)
{
    // "/data/lab.hvn" gives "lab.hvn", and a path without a slash is its own title.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

BOOL CHalvrenDoc::OnNewDocument()
{
    m_strPathName.clear();
    SetTitle(std::string());
    return TRUE;
}

BOOL CHalvrenDoc::OnOpenDocument(const std::string& path)
{
    // Only looked at, never read: the document holds nothing.
    RegularFileError error;
    const int fd = OpenRegularFile(path, &error);
    if (fd < 0)
    {
        m_host.MessageBox("cannot open - " + path + "\n" + error.strDetail, std::string(), MB_OK);
        return FALSE;
    }
    ::close(fd);
    return TRUE;
}

BOOL CHalvrenDoc::OnSaveDocument(const std::string& path)
{
    // The file a link leads to counts: that is the file a save would empty.
    struct stat status;
    // A path that stat cannot examine, such as a file not yet there, goes on to the write, which
    // reports its own failure.
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
    {
        m_host.MessageBox("Not saved: " + path +
                              " holds data, which the empty Halvren document would replace. The "
                              "file was left as it is.",
                          std::string(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The empty document, written through WriteFileSafely: a failed save leaves the file as it
    // was and nothing beside it.
    SafeWriteError writeError;
    if (WriteFileSafely(path, std::string(), &writeError))
        return TRUE;
    m_host.MessageBox("cannot save " + path + ": " + writeError.strDetail, std::string(), MB_OK);
    return FALSE;
}

bool CHalvrenDoc::OnCmdMsg(UINT nID)
{
    switch (nID)
    {
    case ID_FILE_SAVE:
        OnFileSave();
        return true;
    case ID_FILE_SAVE_AS:
        OnFileSaveAs();
        return true;
    default:
        return false;
    }
}

void CHalvrenDoc::OnFileSave()
{
    // The path is empty until the document is named, so a first Save asks for a file as Save As
    // does.
    DoSave(m_strPathName);
}

void CHalvrenDoc::OnFileSaveAs()
{
    DoSave(std::string());
}

bool CHalvrenDoc::DoSave(const std::string& path)
{
    std::string target = path;
    if (target.empty())
    {
        const std::string ext = LoadDocString(DocString::filterExt);
        const std::string filterName = LoadDocString(DocString::filterName);
        std::string filter;
        if (!filterName.empty() && !ext.empty())
            filter = filterName + "|*" + ext + "|";
        filter += "All Files (*.*)|*.*||";
        FileDialogRequest request;
        request.bOpen = false;
        // The extension is expected to start with a dot, which is dropped here but kept in the
        // filter's pattern.
        request.strDefExt = ext.empty() ? std::string() : ext.substr(1);
        request.strFileName = m_strTitle;
        request.strFilter = filter;
        request.dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        if (m_host.FileDialog(request, &target) != IDOK)
            return false;
    }
    if (!OnSaveDocument(target))
        return false;
    // Reached only after a successful write, so a cancelled or failed save keeps the old path and
    // title.
    SetPathName(target);
    return true;
}

void CHalvrenDoc::SetPathName(const std::string& path)
{
    m_strPathName = path;
    SetTitle(FileTitle(path));
    if (m_onPathNamed)
        m_onPathNamed(path);
}

void CHalvrenDoc::SetTitle(const std::string& title)
{
    m_strTitle = title;
    if (m_strTitle.empty())
    {
        const std::string name = LoadDocString(DocString::docName);
        m_strTitle = name.empty() ? "Untitled" : name;
    }
    // Called last, so that a handler reading the title finds the new one.
    if (m_onTitleChanged)
        m_onTitleChanged();
}
