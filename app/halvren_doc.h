// The document: the program has one, and it holds nothing. A file named on the command line
// becomes its path and title; nothing is read from it. Saving writes the empty document, but
// never over a file that holds data: that file is someone's notes, or a trial file given by
// mistake, and is left as it is.
#pragma once

#include "platform/framework.h"

class CHalvrenDoc : public CDocument
{
    DECLARE_DYNCREATE(CHalvrenDoc)

public:
    BOOL OnNewDocument() override;
    BOOL OnSaveDocument(const std::string& path) override;
    void Serialize(bool bStoring, std::FILE* pFile) override;
};
