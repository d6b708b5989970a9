// Where the pictures a user takes go, and writing one without ever replacing a file.
#pragma once

#include <string>

// The user's pictures folder: $XDG_PICTURES_DIR when it is set to an absolute path, else the
// XDG_PICTURES_DIR line of the user-dirs file ($XDG_CONFIG_HOME/user-dirs.dirs, by default
// ~/.config/user-dirs.dirs, as xdg-user-dir reads it), else ~/Pictures. A folder that is the home
// folder itself means "none set" there, and ~/Pictures is taken.
std::string PicturesFolder();

// Creates 'folder' (and the folders above it) as needed and writes 'bytes' as a new file in it,
// named stem + ext, or stem-2 + ext, stem-3 + ext ... when that name is taken: a file that is
// there is never replaced, and the name is claimed exclusively, so two writers never share one.
// The path written in *pPath. False with a reason in *pError; nothing is then left behind.
bool WriteNewFile(const std::string& folder, const std::string& stem, const std::string& ext,
                  const std::string& bytes, std::string* pPath, std::string* pError);
