#include "qt/SessionBus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace vclqt {

namespace {

bool IsExecutableFile(const std::string& Path) {
  struct stat s {};
  return stat(Path.c_str(), &s) == 0 && S_ISREG(s.st_mode) && access(Path.c_str(), X_OK) == 0;
}

}  // namespace

bool SessionBusMayBeFound(const char* Address, const char* RuntimeDir, const std::string& SearchPath) {
  if (Address) return true;
  // Anything at all in the socket's place is left for the library to judge.
  struct stat s {};
  if (RuntimeDir && *RuntimeDir && lstat((std::string(RuntimeDir) + "/bus").c_str(), &s) == 0) return true;
  std::string_view rest = SearchPath;
  while (true) {
    const size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    // An empty entry is the working directory, as the launcher's search takes it.
    if (IsExecutableFile((dir.empty() ? std::string(".") : std::string(dir)) + "/dbus-launch")) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

void ForgoUnreachableSessionBus() {
  // The library tries its own installation directory first, then the PATH,
  // or the system's default path when there is none.
  const char* path = std::getenv("PATH");
  const std::string search = std::string("/usr/bin:") + (path ? path : "/bin:/usr/bin");
  if (SessionBusMayBeFound(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"), search)) return;
  // An address of no known kind: the library refuses it at once, as it
  // would have refused after its search, and Qt goes on without the bus.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

}  // namespace vclqt
