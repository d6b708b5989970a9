// The desktop's monitors as the command line shows them: the list of --monitors, and the
// choice of --monitor.
#pragma once

#include "host/host.h"

#include <string>
#include <vector>

// One line a monitor: its number (1 the first), name, pixels, position, the physical size it
// reports (or "unknown") and "primary" for the primary one.
std::string FormatMonitorList(const std::vector<MonitorInfo>& monitors);

// The index of monitor nNumber (1 the first) among 'monitors', or -1 with the sentence that names
// the monitors there are in *pError.
int ChooseMonitor(const std::vector<MonitorInfo>& monitors, int nNumber, std::string* pError);

class CSettingsStore;

// The monitor kept in the settings ("Monitor" under "[Display]", its number as --monitor takes
// it), for a run without --monitor: the host is put on it. A value that is not a monitor there is
// said once on 'warnings' and the host stays where it is. True when the host was moved.
bool TakeKeptMonitor(CHost& host, CSettingsStore& settings, std::ostream& warnings);
