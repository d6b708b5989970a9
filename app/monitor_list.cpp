/*
 * Turns the host's monitor list into text, and a monitor number counted from 1 into an index
 * counted from 0. The listing and the message for a failed choice share one line format, so the
 * numbers a user reads are the ones the choice accepts. A number kept in the settings goes through
 * the same choice, but a bad one only gives a warning and leaves the host's monitor alone.
 */
#include "app/monitor_list.h"
#include "platform/settings_store.h"

#include "platform/printable.h"

#include <ostream>

#include <cstdio>

namespace
{
std::string Describe(const MonitorInfo& m, std::size_t nNumber)
{
    char pixels[96];
    // %+d writes the sign even for zero: a monitor at 1920, 0 reads "at +1920+0".
    std::snprintf(pixels, sizeof pixels, "%zu  %dx%d at %+d%+d", nNumber, m.nWidth, m.nHeight, m.nX,
                  m.nY);
    // This text stands unless both millimetre sizes are positive.
    char size[64] = "size unknown";
    if (m.nWidthMm > 0 && m.nHeightMm > 0)
        std::snprintf(size, sizeof size, "%d x %d mm", m.nWidthMm, m.nHeightMm);
    // The name comes from the desktop: shown as data.
    const std::string name = m.strName.empty() ? "(no name)" : Printable(m.strName);
    std::string line = std::string(pixels) + "  " + size + "  " + name;
    if (m.bPrimary)
        line += "  primary";
    return line;
}
} // namespace

std::string FormatMonitorList(const std::vector<MonitorInfo>& monitors)
{
    std::string text;
    for (std::size_t i = 0; i < monitors.size(); ++i)
        text += Describe(monitors[i], i + 1) + "\n";
    return text;
}

int ChooseMonitor(const std::vector<MonitorInfo>& monitors, int nNumber, std::string* pError)
{
    if (nNumber >= 1 && nNumber <= static_cast<int>(monitors.size()))
        return nNumber - 1;
    std::string there;
    for (std::size_t i = 0; i < monitors.size(); ++i)
        there += (i ? "; " : "") + Describe(monitors[i], i + 1);
    *pError =
        "--monitor " + std::to_string(nNumber) + ": there is no such monitor; " +
        (monitors.empty()
             ? std::string("the desktop reports none.")
             : (monitors.size() == 1 ? "the one monitor is " : "the monitors are ") + there + ".");
    return -1;
}

bool TakeKeptMonitor(CHost& host, CSettingsStore& settings, std::ostream& warnings)
{
    const std::string kept = settings.GetString("Display", "Monitor", std::string());
    if (kept.empty())
        return false;
    int nNumber = 0;
    // The length limit and the digit test keep std::stoi from throwing: "12a" fails on its letter,
    // "00002" on its length.
    bool bNumber = kept.size() <= 4;
    for (const char c : kept)
        bNumber = bNumber && c >= '0' && c <= '9';
    if (bNumber)
        nNumber = std::stoi(kept);
    std::string error;
    // "0" passes as a number but is refused here, which also fills the error text added to the
    // warning.
    const int nIndex = bNumber ? ChooseMonitor(host.Monitors(), nNumber, &error) : -1;
    if (nIndex < 0)
    {
        warnings << "halvren: the settings keep Monitor=" << Printable(kept)
                 << " under [Display], which is not a monitor here; the primary monitor is used."
                 << (bNumber ? " " + error : std::string()) << '\n';
        return false;
    }
    host.SetMonitor(nIndex);
    return true;
}
