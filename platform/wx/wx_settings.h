// The desktop host's settings file, for the host and for tests. This header names no
// toolkit type.
#pragma once

#include "platform/settings_store.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace wxhost
{
// The settings file of an application: $XDG_CONFIG_HOME/<app>/<app>.conf, with
// XDG_CONFIG_HOME defaulting to ~/.config.
std::string SettingsPath(const std::string& appName);

// A store on the settings file at 'path', which is the user's: it is read whole at once, and
// written only when a setting really changed, after reading it again (so that what another
// instance stored meanwhile stays), through WriteFileSafely (a symbolic link to the file is
// kept, a failed write leaves nothing behind). A file that cannot be read as settings (not
// UTF-8 text, a NUL byte, not a regular file, no permission) is never written: the store says
// so once on 'warnings' and keeps this run's settings in memory only.
std::unique_ptr<CSettingsStore> OpenSettingsFile(const std::string& path, std::ostream& warnings);
} // namespace wxhost
