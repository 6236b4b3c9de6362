// The user's per-program folders, as the XDG base-directory rules place
// them: settings under the config folder, the log under the state folder.
#pragma once
#include <string>

// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or not absolute.
std::string GetUserConfigHome();
// $XDG_STATE_HOME, or ~/.local/state when it is unset, empty or not absolute.
std::string GetUserStateHome();

// Creates the folder and its missing parents (mode 0700 for new ones).
// TRUE when the folder exists afterwards.
bool MakeDirectories(const std::string& path);

// The folder part of a path ("/a/b/c" gives "/a/b", "c" gives ".").
std::string DirectoryOf(const std::string& path);

// A path that names the same file from any working folder: an absolute
// path as it is; a relative one in its folder as the system resolves it
// now (symbolic links and ".." of the folder followed), the file's own
// name kept. The working folder joined to it when its folder cannot be
// resolved.
std::string AbsolutePath(const std::string& path);
