// The subject dialog: the subject's identifier and whether each trial's two objects are placed
// on random sides.
#pragma once

#include "host/dialog.h"

#include <string>

constexpr UINT IDD_SUBJECT = 130;
constexpr int IDC_SUBJECT_ID = 1000;
constexpr int IDC_SUBJECT_OK = 1001;
constexpr int IDC_RANDOM_POSITION = 1002;

const DialogTemplate& SubjectDialogTemplate();

class CSubIDDlg : public CDialog
{
public:
    explicit CSubIDDlg(CHost* pHost);

    std::string m_strSubjectId;
    BOOL m_bRandomPosition = TRUE;

    BOOL OnInitDialog() override;
    bool OnDialogCommand(int nID) override;
    void OnSubjectOK();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
