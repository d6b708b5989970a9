#include "app/halvren_doc.h"

IMPLEMENT_DYNCREATE(CHalvrenDoc)

BOOL CHalvrenDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

void CHalvrenDoc::Serialize(bool /*bStoring*/, std::FILE* /*pFile*/)
{
    // Reads and writes nothing.
}
