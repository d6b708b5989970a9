#include "app/halvren_doc.h"

#include <sys/stat.h>

IMPLEMENT_DYNCREATE(CHalvrenDoc)

BOOL CHalvrenDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

BOOL CHalvrenDoc::OnSaveDocument(const std::string& path)
{
    // The file a link leads to counts: that is the file a save would empty.
    struct stat status;
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
    {
        AfxMessageBox("Not saved: " + path +
                          " holds data, which the empty Halvren document would replace. The file "
                          "was left as it is.",
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return CDocument::OnSaveDocument(path);
}

void CHalvrenDoc::Serialize(bool /*bStoring*/, std::FILE* /*pFile*/)
{
    // Reads and writes nothing.
}
