// The trial list: the built-in set at start, a trial file by File > Open, the side flags and
// the subject.
#include "app/resource.h"
#include "presentation/random.h"
#include "presentation/start_options.h"
#include "presentation/subject_dialog.h"
#include "presentation/trial_file.h"
#include "presentation/trial_record.h"
#include "scenes/data/built_in_trials.h"
#include "view/halvren_view.h"

#include <ctime>

namespace
{
const char* const ANONYMOUS_SUBJECT = "anonymous";

bool IsBuiltInTrial(const TrialRecord* pRecord)
{
    return pRecord >= BUILT_IN_TRIALS && pRecord < BUILT_IN_TRIALS + BUILT_IN_TRIAL_COUNT;
}
} // namespace

unsigned int CHalvrenView::SeedSideFlags() const
{
    const StartOptions& options = Options();
    const unsigned int nSeed =
        options.bSeedGiven ? options.nSeed : static_cast<unsigned int>(std::time(nullptr));
    SeedSideRandom(nSeed);
    return nSeed;
}

void CHalvrenView::AppendBuiltInTrials()
{
    for (int i = 0; i < BUILT_IN_TRIAL_COUNT; ++i)
        m_arrTrials.push_back(&BUILT_IN_TRIALS[i]);
}

void CHalvrenView::ClearTrials()
{
    while (!m_arrTrials.empty())
    {
        const TrialRecord* pRecord = m_arrTrials.back();
        m_arrTrials.pop_back();
        if (!IsBuiltInTrial(pRecord))
            delete pRecord;
    }
}

void CHalvrenView::MakeSideFlags()
{
    delete[] m_pnSideFlags;
    const std::size_t n = m_arrTrials.size();
    m_pnSideFlags = new std::int32_t[n > 0 ? n : 1];
    for (std::size_t i = 0; i < n; ++i)
        m_pnSideFlags[i] = m_bRandomSides ? NextSideRandom() * 2 / 32767 : 1;
}

void CHalvrenView::StartTrialRun()
{
    Host().SetFullScreen(true);
    m_nTrial = 0;
    MakeSideFlags();
    m_bDragEnabled = true;
}

void CHalvrenView::OnStartPresentation()
{
    ReportSetupAgainstMonitor();
    const StartOptions& options = Options();
    // The command line's trial file belongs to the program's start: a new document (Ctrl+N)
    // starts again from the built-in trials, without reading the file or asking for a subject.
    const bool bFirstStart = !m_bStartOptionsTaken;
    m_bStartOptionsTaken = true;
    if (!bFirstStart || options.strTrialsFile.empty() ||
        !InstallTrialFile(options.strTrialsFile))
    {
        AppendBuiltInTrials();
        m_strSubject = ANONYMOUS_SUBJECT;
        m_bRandomSides = false;
        StartTrialRun();
    }
    // An examples file that a file manager opened is shown once the trials are in place.
    if (bFirstStart && !options.strOpenExamples.empty())
        InstallExamplesFile(options.strOpenExamples);
    // A run from the first card leads through the trial list's examples.
    if (options.bDemo1)
        m_nMode = MODE_TITLE_1;
}

void CHalvrenView::OnFileOpen()
{
    FileDialogRequest request;
    request.bOpen = true;
    request.strDefExt = "tvl";
    request.dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    request.strFilter =
        "Torvale (*.tvl)|*.tvl|Halvren examples (*.hvx)|*.hvx|All Files (*.*)|*.*||";
    std::string path;
    if (Host().FileDialog(request, &path) != IDOK)
        return;
    OpenFile(path);
}

bool CHalvrenView::OpenFile(const std::string& path)
{
    // An examples file is told by its name; everything else is read as a trial file.
    if (IsExamplesFileName(path))
        return InstallExamplesFile(path);
    return InstallTrialFile(path);
}

bool CHalvrenView::InstallExamplesFile(const std::string& path)
{
    // Read whole, with every mesh, image and cloud it names, before anything is touched.
    auto pSet = std::make_shared<UserExampleSet>();
    std::string error;
    if (!ReadExamplesFile(path, pSet.get(), &error))
    {
        // The message names the file, the example and the reason.
        Host().MessageBox(error, std::string(), MB_OK);
        return false;
    }
    // The screen before is left: a trial list's session ends here.
    RecordTrialEnded("open");
    EndSession("open");
    m_pUserExamples = std::move(pSet);
    // Its first example at once, still, in its start orientation.
    m_bAutoRotate = false;
    m_nMode = MODE_SET_2;
    m_nExample = 0;
    SetUpRealExample();
    Invalidate();
    return true;
}

bool CHalvrenView::InstallTrialFile(const std::string& path)
{
    // The whole file is read and checked before anything of the current list is touched, by the
    // same reader as --check and --trials.
    std::vector<TrialRecord> records;
    TrialFileError error;
    TrialFileBytes bytes;
    if (!ReadTrialFile(path, &records, &error, &bytes))
    {
        // A file that could not be opened at all is reported as such; one that was read but
        // is not a trial file says where and why.
        Host().MessageBox(DescribeTrialFileRefusal(path, error), std::string(), MB_OK);
        return false;
    }

    // The list on the screen is left: its session ends here.
    RecordTrialEnded("open");
    EndSession("open");
    ClearTrials();
    for (const TrialRecord& record : records)
        m_arrTrials.push_back(new TrialRecord(record));

    m_bLoading = true;
    CSubIDDlg dlg(&Host());
    if (Host().ModalDialog(dlg) == IDOK)
        m_strSubject = dlg.m_strSubjectId;
    else
        m_strSubject = ANONYMOUS_SUBJECT;
    m_bRandomSides = dlg.m_bRandomPosition != FALSE;
    m_bLoading = false;

    // Each list's sides come from a seed of their own, which its session records.
    m_nSideSeed = SeedSideFlags();
    StartTrialRun();
    BeginSession(path, bytes);
    ShowFirstTrial();
    return true;
}

void CHalvrenView::ShowFirstTrial()
{
    // An opened file is shown at once, from whatever screen was up: its first example, fitted,
    // in its start orientation and with the drag rectangles on its sides, still, as a right
    // click into a new example would leave it. The chain goes on from there.
    m_bAutoRotate = false;
    m_nMode = MODE_SET_1;
    m_nTrial = 0;
    SetUpTrialExample(*m_arrTrials[0]);
}
