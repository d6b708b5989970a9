// Settings of the desktop host: one settings file per application, in the user's XDG
// configuration folder, in wxFileConfig's format.
//
// Location: $XDG_CONFIG_HOME/<app>/<app>.conf, XDG_CONFIG_HOME being ~/.config when it is unset,
// empty or not absolute (as the XDG base-directory rules say); for this program
// ~/.config/Halvren/Halvren.conf. Never a dotfile in $HOME. The folder is made on the first
// write. The company name is not part of the path, so the file stays where users look for it,
// and is not a group in the file.
//
// Layout: a section is a group, an entry a key in it ("[Recent File List]" then "File1=...").
// Values are stored as given: environment variables in them are not expanded.
//
// The file is the user's, who may keep comments and groups of their own in it, link it from
// elsewhere or run two instances at once. So wxFileConfig never touches the disk here: the store
// reads the bytes itself, refuses a file that is not text it can read back (wxFileConfig would
// start empty and later write only our own entries over the user's), hands the text to
// wxFileConfig to parse, and writes what it saves through WriteFileSafely. The changes of this
// run are kept as a list, so that the file can be read again just before a write and the
// changes made to what it holds then; a change that the file already holds is no change.
#include "platform/wx/wx_settings.h"

#include "platform/regular_file.h"
#include "platform/safe_write.h"
#include "platform/wx/wx_internal.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace wxhost
{
namespace
{
// A name usable as one path component or one config group/key: '/' would nest.
std::string Component(const std::string& name, const char* fallback)
{
    std::string s = name.empty() ? std::string(fallback) : name;
    std::replace(s.begin(), s.end(), '/', '_');
    if (s == "." || s == "..")
        s = fallback;
    return s;
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

std::string ConfigHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    return HomeFolder() + "/.config";
}

// A settings file larger than this is not one of ours; it is left alone.
constexpr std::size_t MAX_SETTINGS_BYTES = 1 << 20;

// What the settings file holds now: its text, or why it cannot be read as settings.
struct SettingsText
{
    bool bReadable = true;
    std::string bytes; // empty for a file that is not there yet
    std::string strWhy;
};

SettingsText ReadSettingsText(const std::string& path)
{
    SettingsText text;
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT)
        return text;
    RegularFileError error;
    if (!ReadRegularFile(path, MAX_SETTINGS_BYTES, LongerFile::Refuse, &text.bytes, &error))
    {
        text.bReadable = false;
        text.strWhy = error.kind == RegularFileError::TooLarge
                          ? "it is larger than the " + std::to_string(MAX_SETTINGS_BYTES) +
                                " bytes a settings file may hold"
                          : error.strDetail;
    }
    else if (text.bytes.find('\0') != std::string::npos)
    {
        text.bReadable = false;
        text.strWhy = "it holds a NUL byte, which a text file does not";
    }
    else if (!text.bytes.empty() && FromUtf8(text.bytes).empty())
    {
        text.bReadable = false;
        text.strWhy = "it is not UTF-8 text";
    }
    if (!text.bReadable)
        text.bytes.clear();
    return text;
}

// Parses settings text that ReadSettingsText took. wxFileConfig says what it makes of odd
// lines in its log, which would pop up on the desktop; it keeps such lines as they are.
std::unique_ptr<wxFileConfig> ParseSettings(const std::string& bytes)
{
    wxLogNull quiet;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    auto config = std::make_unique<wxFileConfig>(in, wxConvUTF8);
    config->SetExpandEnvVars(false);
    return config;
}

std::string SavedSettings(wxFileConfig& config)
{
    wxLogNull quiet;
    wxMemoryOutputStream out;
    config.Save(out, wxConvUTF8);
    std::string bytes(out.GetLength(), '\0');
    if (!bytes.empty())
        out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Makes 'folder' and the folders above it that are missing (only the user may enter the new
// ones, as settings are private). 0, or the system's error number.
int MakeFolders(const std::string& folder)
{
    struct stat status;
    if (::stat(folder.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const std::string parent = FolderOf(folder);
    if (parent != folder)
        if (const int nError = MakeFolders(parent))
            return nError;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

class FileSettings;

// Never destroyed: the application object, and the stores it owns, may outlive every other
// static object.
std::vector<FileSettings*>& OpenStores()
{
    static auto* stores = new std::vector<FileSettings*>;
    return *stores;
}

class FileSettings : public CSettingsStore
{
public:
    FileSettings(const std::string& path, std::ostream& warnings)
        : m_strPath(path), m_warnings(warnings), m_config(ParseSettings(std::string()))
    {
        Refresh();
        OpenStores().push_back(this);
    }

    ~FileSettings() override
    {
        Close();
        auto& stores = OpenStores();
        stores.erase(std::remove(stores.begin(), stores.end(), this), stores.end());
    }

    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def) override
    {
        if (!m_config)
            return def;
        wxString value;
        if (!m_config->Read(KeyPath(section, key), &value))
            return def;
        return ToUtf8(value);
    }

    bool WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override
    {
        if (!m_config)
            return false;
        Change change{KeyPath(section, key), FromUtf8(value), false};
        if (!Apply(*m_config, change))
            return true;
        m_pending.push_back(std::move(change));
        return true;
    }

    void DeleteEntry(const std::string& section, const std::string& key) override
    {
        if (!m_config)
            return;
        Change change{KeyPath(section, key), wxString(), true};
        if (Apply(*m_config, change))
            m_pending.push_back(std::move(change));
    }

    bool Flush() override
    {
        if (!m_config)
            return false;
        if (m_pending.empty())
            return true;
        // What the file holds now, with this run's changes: another instance may have written.
        if (!Refresh())
            return false;
        if (!m_bFileDiffers)
        {
            m_pending.clear();
            return true;
        }
        SafeWriteError error;
        std::string why;
        if (const int nError = MakeFolders(FolderOf(m_strPath)))
            why = std::strerror(nError);
        else if (!WriteFileSafely(m_strPath, SavedSettings(*m_config), &error))
            why = error.strDetail;
        if (!why.empty())
        {
            if (!m_bWarnedWrite)
                Warn("cannot save the settings in " + m_strPath + ": " + why);
            m_bWarnedWrite = true;
            return false;
        }
        m_pending.clear();
        m_bFileDiffers = false;
        return true;
    }

    void Reload() override
    {
        if (m_config)
            Refresh();
    }

    std::string Location() const override { return m_strPath; }

    void Close()
    {
        if (!m_config)
            return;
        Flush();
        m_config.reset();
    }

private:
    // One change of this run: an entry written or deleted.
    struct Change
    {
        wxString key;
        wxString value;
        bool bDelete;
    };

    // Makes the change in 'config'; false when 'config' holds it already.
    static bool Apply(wxFileConfig& config, const Change& change)
    {
        wxLogNull quiet;
        if (change.bDelete)
            return config.DeleteEntry(change.key, false);
        wxString old;
        if (config.Read(change.key, &old) && old == change.value)
            return false;
        return config.Write(change.key, change.value);
    }

    // Reads the file again and makes this run's changes to what it holds; false, with the
    // settings of the run kept in memory, when it cannot be read as settings.
    bool Refresh()
    {
        if (m_bUnreadable)
            return false;
        const SettingsText text = ReadSettingsText(m_strPath);
        if (!text.bReadable)
        {
            // Said once: the file is not read again in this run.
            m_bUnreadable = true;
            Warn("the settings in " + m_strPath + " cannot be read (" + text.strWhy +
                 "); the file is left as it is, and no settings are saved");
            return false;
        }
        std::unique_ptr<wxFileConfig> config = ParseSettings(text.bytes);
        bool bDiffers = false;
        for (const Change& change : m_pending)
            bDiffers = Apply(*config, change) || bDiffers;
        m_config = std::move(config);
        m_bFileDiffers = bDiffers;
        return true;
    }

    void Warn(const std::string& text)
    {
        m_warnings << "halvren: " << text << '\n';
        m_warnings.flush();
    }

    static wxString KeyPath(const std::string& section, const std::string& key)
    {
        return FromUtf8("/" + Component(section, "General") + "/" + Component(key, "_"));
    }

    std::string m_strPath;
    std::ostream& m_warnings;
    std::unique_ptr<wxFileConfig> m_config;
    std::vector<Change> m_pending;
    bool m_bFileDiffers = false; // the file lacks some of the pending changes
    bool m_bUnreadable = false;  // the file is never written in this run
    bool m_bWarnedWrite = false;
};
} // namespace

std::string SettingsPath(const std::string& appName)
{
    const std::string app = Component(appName, "Halvren");
    return ConfigHome() + "/" + app + "/" + app + ".conf";
}

std::unique_ptr<CSettingsStore> OpenSettingsFile(const std::string& path, std::ostream& warnings)
{
    return std::make_unique<FileSettings>(path, warnings);
}

std::unique_ptr<CSettingsStore> OpenFileSettings(const std::string& /*company*/,
                                                 const std::string& appName)
{
    return OpenSettingsFile(SettingsPath(appName), std::cerr);
}

void CloseAllSettings()
{
    for (FileSettings* pStore : OpenStores())
        pStore->Close();
}
} // namespace wxhost
