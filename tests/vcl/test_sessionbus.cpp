// Whether the session bus may be found: the program tells Qt to skip the
// search only where it cannot succeed, and must never hide a bus that is there.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qt/SessionBus.h"

namespace {

// Runs vclqt::SessionBusMayBeFound over a table of situations built in a fresh directory tree
// under /tmp. Set-up makes a directory for each situation: runtime directories with a socket, a
// plain file or nothing in them, and path directories whose dbus-launch is runnable, not runnable
// or itself a directory. The test turns the short names of each row into absolute paths under
// FRoot and compares the answer. Tear-down closes the socket and removes the tree.
class SessionBusSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/sessionbus-XXXXXX";
    // mkdtemp writes the final name over the X's, so dir has to be a writable array, and FRoot is
    // copied from it only afterwards.
    ASSERT_NE(mkdtemp(dir), nullptr);
    FRoot = dir;
    for (const char* d : {"/run", "/runsocket", "/runfile", "/none", "/launcher", "/plain", "/dirnamed"})
      ASSERT_EQ(mkdir((FRoot + d).c_str(), 0700), 0);
    // The user's bus: a listening socket, or any file in its place.
    FSocket = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string bus = FRoot + "/runsocket/bus";
    // Strictly less, because copy adds no terminator: the zero after the path comes from the
    // cleared addr.
    ASSERT_LT(bus.size(), sizeof addr.sun_path);
    bus.copy(addr.sun_path, bus.size());
    // bind is what creates the socket file, and closing the descriptor does not remove it.
    ASSERT_EQ(bind(FSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    Touch("/runfile/bus", 0600);
    Touch("/launcher/dbus-launch", 0700);
    Touch("/plain/dbus-launch", 0600);
    ASSERT_EQ(mkdir((FRoot + "/dirnamed/dbus-launch").c_str(), 0700), 0);
  }
  void TearDown() override {
    if (FSocket >= 0) close(FSocket);
    std::string cmd = "rm -rf '" + FRoot + "'";
    (void)!std::system(cmd.c_str());
  }
  void Touch(const char* Name, mode_t Mode) {
    const std::string path = FRoot + Name;
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Sets the exact mode whatever the umask is; 0700 against 0600 is all that tells the two
    // launcher files apart.
    ASSERT_EQ(chmod(path.c_str(), Mode), 0);
  }
  std::string FRoot;
  int FSocket = -1;
};

TEST_F(SessionBusSearch, SkippedOnlyWhereNothingCouldFindABus) {
  struct Case {
    const char* Why;
    const char* Address;  // null: unset
    const char* Runtime;  // under the root; null: unset
    const char* Path;     // directories under the root, ':'-separated
    bool MayBeFound;
  };
  const Case cases[] = {
      {"an address in the environment", "unix:path=/nowhere", "/run", "/none", true},
      {"an empty address is still the library's to read", "", "/run", "/none", true},
      {"the user's bus socket", nullptr, "/runsocket", "/none", true},
      {"any file in the socket's place", nullptr, "/runfile", "/none", true},
      {"the launcher on the path", nullptr, "/run", "/none:/launcher", true},
      {"nothing at all", nullptr, "/run", "/none", false},
      {"no runtime directory", nullptr, nullptr, "/none", false},
      {"a launcher that cannot run", nullptr, "/run", "/plain", false},
      {"a directory named as the launcher", nullptr, "/run", "/dirnamed:/none", false},
  };
  for (const Case& c : cases) {
    std::string path;
    std::string rest = c.Path;
    for (size_t at = 0; at <= rest.size();) {
      // The last part has no colon, so min turns npos into the length. For "/none:/launcher" the
      // parts end at 5 and 15, and at becomes 6, then 16, which ends the loop.
      const size_t colon = std::min(rest.find(':', at), rest.size());
      if (!path.empty()) path += ':';
      path += FRoot + rest.substr(at, colon - at);
      at = colon + 1;
    }
    const std::string runtime = c.Runtime ? FRoot + c.Runtime : "";
    // Null stays null here, since an unset runtime directory is a different case from an empty
    // one.
    EXPECT_EQ(vclqt::SessionBusMayBeFound(c.Address, c.Runtime ? runtime.c_str() : nullptr, path), c.MayBeFound)
        << c.Why;
  }
}

}  // namespace
