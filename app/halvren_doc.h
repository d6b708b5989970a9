// The document: the program has one, and it holds nothing. A file named on the command line
// becomes its path and title; nothing is read from it.
#pragma once

#include "platform/framework.h"

class CHalvrenDoc : public CDocument
{
    DECLARE_DYNCREATE(CHalvrenDoc)

public:
    BOOL OnNewDocument() override;
    void Serialize(bool bStoring, std::FILE* pFile) override;
};
