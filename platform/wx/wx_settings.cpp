// Settings of the desktop backend: one wxFileConfig file per application, in the user's XDG
// configuration folder.
//
// Location: $XDG_CONFIG_HOME/<app>/<app>.conf, XDG_CONFIG_HOME being ~/.config when it is unset,
// empty or not absolute (as the XDG base-directory rules say); for this program
// ~/.config/Halvren/Halvren.conf. Never a dotfile in $HOME. The folder is made on the first
// write. The company name is recorded as the config's vendor only: it is not part of the path,
// so the file stays where users look for it, and is not a group in the file.
//
// Layout: a section is a group, an entry a key in it ("[Recent File List]" then "File1=...").
// Values are stored as given: environment variables in them are not expanded.
#include "platform/wx/wx_internal.h"

#include <wx/fileconf.h>
#include <wx/filename.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace wxbackend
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
    FileSettings(const std::string& company, const std::string& appName)
        : m_strPath(SettingsPath(appName))
    {
        m_config = std::make_unique<wxFileConfig>(FromUtf8(Component(appName, "Halvren")),
                                                  FromUtf8(company), FromUtf8(m_strPath),
                                                  wxString(), wxCONFIG_USE_LOCAL_FILE, wxConvUTF8);
        m_config->SetExpandEnvVars(false);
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
        if (!m_config || !m_config->Write(KeyPath(section, key), FromUtf8(value)))
            return false;
        m_bDirty = true;
        return true;
    }

    void DeleteEntry(const std::string& section, const std::string& key) override
    {
        if (m_config && m_config->DeleteEntry(KeyPath(section, key), false))
            m_bDirty = true;
    }

    bool Flush() override
    {
        if (!m_config)
            return false;
        // Nothing changed: no file and no folder is made for it.
        if (!m_bDirty)
            return true;
        const wxFileName file(FromUtf8(m_strPath));
        if (!wxFileName::DirExists(file.GetPath()) &&
            !wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL))
            return false;
        if (!m_config->Flush())
            return false;
        m_bDirty = false;
        return true;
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
    static wxString KeyPath(const std::string& section, const std::string& key)
    {
        return FromUtf8("/" + Component(section, "General") + "/" + Component(key, "_"));
    }

    std::string m_strPath;
    std::unique_ptr<wxFileConfig> m_config;
    bool m_bDirty = false;
};
} // namespace

std::string SettingsPath(const std::string& appName)
{
    const std::string app = Component(appName, "Halvren");
    return ConfigHome() + "/" + app + "/" + app + ".conf";
}

std::unique_ptr<CSettingsStore> OpenFileSettings(const std::string& company,
                                                 const std::string& appName)
{
    return std::make_unique<FileSettings>(company, appName);
}

void CloseAllSettings()
{
    for (FileSettings* pStore : OpenStores())
        pStore->Close();
}
} // namespace wxbackend
