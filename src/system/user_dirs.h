// The user's special folders as xdg-user-dirs keeps them in
// $XDG_CONFIG_HOME/user-dirs.dirs: shell lines such as
//   XDG_PICTURES_DIR="$HOME/Pictures"
// each a path in double quotes that starts with $HOME or is absolute.
#pragma once

#include <string>

// The folder the text's last line for name gives ($HOME replaced by home,
// backslash escapes undone); "" when no line gives one that can be used.
std::string UserDirOf(const std::string& text, const char* name, const char* home);
