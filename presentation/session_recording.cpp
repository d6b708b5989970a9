// Recording a session with a subject: the view's side of the session log. A session begins
// when a trial list is installed with a subject and ends when the list is left; each trial
// shown becomes one row when it is left, with what the viewer did while it was on the screen.
#include "platform/printable.h"
#include "presentation/session_log.h"
#include "presentation/setup_file.h"
#include "presentation/start_options.h"
#include "presentation/trial_file.h"
#include "presentation/trial_record.h"
#include "view/halvren_view.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

void CHalvrenView::BeginSession(const std::string& path, const TrialFileBytes& bytes)
{
    const StartOptions& options = Options();
    m_pSessionLog.reset();
    m_bSessionTrialOpen = false;
    if (options.bNoLog)
        return;

    SessionFacts facts;
    facts.strSubject = m_strSubject;
    facts.bRandomSides = m_bRandomSides;
    facts.nSeed = m_nSideSeed;
    char absolute[PATH_MAX];
    facts.strTrialFile = realpath(path.c_str(), absolute) ? absolute : path;
    facts.nTrialFileBytes = bytes.nBytes;
    facts.strTrialFileSha256 = bytes.strSha256;
    facts.nTrials = m_arrTrials.size();
    facts.setup = CurrentSetup();
    facts.nScreenWidth = Host().ScreenWidth();
    facts.nScreenHeight = Host().ScreenHeight();
    facts.nWindowWidth = m_nClientWidth;
    facts.nWindowHeight = m_nClientHeight;
    // The presentation is shown on the desktop's primary monitor.
    facts.strMonitor = "primary";
    facts.tStart = std::time(nullptr);

    const std::string folder =
        options.strDataFolder.empty() ? DefaultSessionFolder() : options.strDataFolder;
    auto log = std::make_unique<CSessionLog>();
    std::string error;
    if (!log->Begin(folder, facts, &error))
    {
        std::fprintf(stderr, "halvren: this session is not recorded: %s: %s\n",
                     Printable(folder).c_str(), error.c_str());
        Host().MessageBox("This session is not recorded.\n\nThe session folder " + folder +
                       " cannot be used: " + error + ".\n\nThe presentation goes on.",
                   std::string(), MB_OK);
        return;
    }
    m_pSessionLog = std::move(log);
    m_nSessionStartMs = Host().MonotonicMs();
    m_nSessionTrials = 0;
}

void CHalvrenView::RecordTrialShown()
{
    if (!m_pSessionLog || m_nTrial < 0 || static_cast<std::size_t>(m_nTrial) >= m_arrTrials.size())
        return;
    const TrialRecord& record = *m_arrTrials[static_cast<std::size_t>(m_nTrial)];
    m_sessionRow = SessionTrialRow();
    m_sessionRow.nSessionTrial = ++m_nSessionTrials;
    m_sessionRow.nRecord = m_nTrial + 1;
    m_sessionRow.nTag = record.nTag;
    m_sessionRow.dValue1 = record.dValue1;
    m_sessionRow.dValue2 = record.dValue2;
    m_sessionRow.dValue3 = record.dValue3;
    m_sessionRow.bOriginalLeft = CurrentSideFlag() != 0;
    m_sessionRow.nShownMs = Host().MonotonicMs() - m_nSessionStartMs;
    m_bSessionTrialOpen = true;
}

void CHalvrenView::RecordTrialEnded(const char* pszHow)
{
    if (!m_bSessionTrialOpen)
        return;
    m_bSessionTrialOpen = false;
    if (!m_pSessionLog)
        return;
    m_sessionRow.nLeftMs = Host().MonotonicMs() - m_nSessionStartMs;
    m_sessionRow.strEnd = pszHow;
    std::string error;
    if (!m_pSessionLog->AppendRow(m_sessionRow, &error))
    {
        // Said once; the rows written so far stay, and the rest of the session goes unrecorded.
        const std::string path = m_pSessionLog->CsvPath();
        m_pSessionLog.reset();
        std::fprintf(stderr,
                     "halvren: cannot write %s: %s; the rest of this session is not "
                     "recorded\n",
                     Printable(path).c_str(), error.c_str());
        Host().MessageBox("cannot write " + path + ": " + error +
                       "\n\nThe trials recorded so far stay; the rest of this session is not "
                       "recorded.",
                   std::string(), MB_OK);
    }
}

void CHalvrenView::EndSession(const char* pszHow)
{
    m_bSessionTrialOpen = false;
    if (!m_pSessionLog)
        return;
    std::unique_ptr<CSessionLog> log = std::move(m_pSessionLog);
    std::string error;
    if (!log->End(pszHow, std::time(nullptr), &error))
        std::fprintf(stderr, "halvren: cannot write %s: %s\n", Printable(log->JsonPath()).c_str(),
                     error.c_str());
}
