// Trial lists in tests on the headless host: a trial file's text, the answer a subject types
// into the subject dialog, File > Open of a path, and a right click.
#pragma once

#include "headless_session.h"
#include "presentation/subject_dialog.h"
#include "presentation/trial_file.h"
#include "scenes/data/built_in_trials.h"

#include <string>
#include <vector>

// n records, the built-in trials in turn, tagged nFirstTag, nFirstTag + 1 ...
inline std::string TrialsText(std::size_t n, int nFirstTag = 1000)
{
    std::vector<TrialRecord> records;
    for (std::size_t i = 0; i < n; ++i)
    {
        TrialRecord r = BUILT_IN_TRIALS[i % BUILT_IN_TRIAL_COUNT];
        r.nTag = static_cast<std::int32_t>(nFirstTag + static_cast<int>(i));
        records.push_back(r);
    }
    return FormatTrialFile(records);
}

// Answers the subject dialog with a subject, the check box state, and how it ends.
inline DialogAnswer Subject(const std::string& id, bool bRandom, int nEnd = IDC_SUBJECT_OK)
{
    return [id, bRandom, nEnd](CDialog& dialog, CDialogControls& controls)
    {
        controls.SetText(IDC_SUBJECT_ID, id);
        controls.SetCheck(IDC_RANDOM_POSITION, bRandom ? 1 : 0);
        dialog.OnDialogCommand(nEnd);
    };
}

inline void RightClick(HeadlessSession& s)
{
    s.Host().MouseDown(5, 5, true);
    s.Host().MouseUp(5, 5, true);
}

// File > Open by its accelerator, the file dialog answered with 'path'.
inline void Open(HeadlessSession& s, const std::string& path)
{
    s.Host().QueueFileAnswer(path);
    s.Host().KeyDown('O', KeyModifiers{false, true, false}); // Ctrl+O
}
