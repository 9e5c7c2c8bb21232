/*
 * Works out where the program keeps its settings and recordings, from an Environment whose lookups
 * can be swapped for tests. Installed() decides between the portable and the installed layout by
 * comparing the executable's folder with the build's bin folder, or else by testing whether that
 * folder refuses writes. SettingsFilePath and DefaultSavePath both branch on that answer. The
 * installed answers follow the XDG rules. The config home is an absolute XDG_CONFIG_HOME, else
 * HOME/.config. The videos folder comes from user-dirs.dirs, then from XDG_VIDEOS_DIR, then from
 * HOME/Videos. ProcessEnvironment fills the lookups from the running process.
 */
#include "app/AppPaths.h"

#include <glib.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/FileSystem.h"

#ifndef QUADROVIA_INSTALL_BINDIR
// With no bin folder given at build time, installBinDir is empty and Installed() depends on the
// write test alone.
#define QUADROVIA_INSTALL_BINDIR ""
#endif

namespace app {

std::string AppPaths::AppDir;
std::string AppPaths::SavePath;

// For a bare name rfind gives npos, and npos + 1 wraps to 0, so "quadrovia" gives "" while
// "/opt/q/bin/quadrovia" gives "/opt/q/bin/".
std::string AppPaths::FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

namespace {

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Home(const AppPaths::Environment& env) {
  // An unset HOME yields "", so the derived defaults become absolute paths such as "/.config".
  return WithoutTrailingSlashes(env.getenv("HOME").value_or(""));
}

// XDG base folders must be absolute; a relative or empty value is ignored.
std::optional<std::string> AbsoluteVariable(const AppPaths::Environment& env, const char* name) {
  const auto value = env.getenv(name);
  if (value && !value->empty() && (*value)[0] == '/') return WithoutTrailingSlashes(*value);
  return std::nullopt;
}

std::string ConfigHome(const AppPaths::Environment& env) {
  return AbsoluteVariable(env, "XDG_CONFIG_HOME").value_or(Home(env) + "/.config");
}

// One line of user-dirs.dirs: NAME="$HOME/sub" or NAME="/absolute", with
// backslash escapes as the shell reads them. Anything else is no answer.
std::optional<std::string> UserDirsValue(const std::string& text, const std::string& name, const std::string& home) {
  std::istringstream lines(text);
  std::string line;
  std::optional<std::string> found;
  while (std::getline(lines, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    // Only lines whose first non-blank text is NAME=" are considered; comments and other keys fall
    // through to the next line.
    if (start == std::string::npos || line.compare(start, name.size() + 2, name + "=\"") != 0) continue;
    std::size_t i = start + name.size() + 2;
    std::string value;
    // A leading $HOME is replaced by the home folder, so XDG_VIDEOS_DIR="$HOME/Films" gives home +
    // "/Films". Any other value must start with "/".
    if (line.compare(i, 5, "$HOME") == 0) value = home, i += 5;
    else if (i >= line.size() || line[i] != '/') continue;
    bool closed = false;
    for (; i < line.size(); ++i) {
      // A backslash takes the next character literally. A backslash at the very end of the line is
      // kept as a plain character.
      if (line[i] == '\\' && i + 1 < line.size()) value += line[++i];
      else if (line[i] == '"') { closed = true; break; }
      else value += line[i];
    }
    // A value without a closing quote, or one that is empty, leaves the earlier answer in place.
    if (closed && !value.empty()) found = WithoutTrailingSlashes(value);  // the last line wins, as in the shell
  }
  return found;
}

std::string VideosFolder(const AppPaths::Environment& env) {
  const std::string home = Home(env);
  // The user-dirs.dirs file is looked up under the config home, so an XDG_CONFIG_HOME override
  // also moves it.
  if (const auto text = env.readFile(ConfigHome(env) + "/user-dirs.dirs"))
    if (const auto value = UserDirsValue(*text, "XDG_VIDEOS_DIR", home)) return *value;
  return AbsoluteVariable(env, "XDG_VIDEOS_DIR").value_or(home + "/Videos");
}

}  // namespace

void AppPaths::EnsureFolder(const std::string& path) {
  // Only the last level is created, and a failure goes unreported.
  if (!platform::FileSystem::DirectoryExists(path)) platform::FileSystem::CreateDirectory(path);
}

bool AppPaths::EnsureFolderWithParents(const std::string& path) {
  // A folder that already exists also counts as success.
  return !path.empty() && g_mkdir_with_parents(path.c_str(), 0700) == 0;
}

AppPaths::Environment AppPaths::ProcessEnvironment() {
  Environment env;
  env.executablePath = platform::FileSystem::ExecutablePath();
  env.installBinDir = QUADROVIA_INSTALL_BINDIR;
  env.getenv = [](const char* name) -> std::optional<std::string> {
    if (const char* value = std::getenv(name)) return std::string(value);
    if (std::string(name) == "HOME")
      if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return std::string(entry->pw_dir);
    return std::nullopt;
  };
  env.refusesWrites = [](const std::string& folder) {
    // A folder that does not exist (ENOENT) does not count as refusing, so only access errors and
    // read-only file systems make the program count as installed.
    return ::access(folder.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
  };
  env.readFile = [](const std::string& path) -> std::optional<std::string> {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  return env;
}

bool AppPaths::Installed(const Environment& env) {
  // For example, "/usr/bin/quadrovia" gives "/usr/bin".
  const std::string folder = WithoutTrailingSlashes(FolderOf(env.executablePath));
  // A bare executable name has no folder and is treated as portable.
  if (folder.empty()) return false;
  return (!env.installBinDir.empty() && folder == WithoutTrailingSlashes(env.installBinDir)) ||
         env.refusesWrites(folder);
}

std::string AppPaths::SettingsFilePath(const Environment& env) {
  if (Installed(env)) return ConfigHome(env) + "/quadrovia/quadrovia.ini";
  const std::string& exe = env.executablePath;
  const std::size_t slash = exe.rfind('/');
  const std::size_t dot = exe.rfind('.');
  // The dot must lie inside the file name and not be its first character. So "/x/q.exe" gives
  // "/x/q.ini", "/x/.q" gives "/x/.q.ini", and "/x.d/q" gives "/x.d/q.ini".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? exe.substr(0, dot) : exe) + ".ini";
}

std::string AppPaths::DefaultSavePath(const Environment& env) {
  // The installed default ends in "/", just as the portable folder from FolderOf does.
  if (Installed(env)) return VideosFolder(env) + "/Quadrovia/";
  return FolderOf(env.executablePath);
}

}  // namespace app
