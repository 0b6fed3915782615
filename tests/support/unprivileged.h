#pragma once
// Parts of a test that need an ordinary user's permissions. Run as root (as
// in CI), they run in a child process that has dropped to nobody:nogroup;
// run as anyone else, they run in the test's own process.

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace tavrin::test {

struct UnprivilegedUser {
  uid_t uid;
  gid_t gid;
};

// The user the work runs as: nobody:nogroup under root, else ourselves.
inline UnprivilegedUser TheUnprivilegedUser() {
  if (::geteuid() != 0) return {::geteuid(), ::getegid()};
  const passwd* user = ::getpwnam("nobody");
  const group* group = ::getgrnam("nogroup");
  return {user != nullptr ? user->pw_uid : 65534, group != nullptr ? group->gr_gid : 65534};
}

// Hands `path` to that user, so that the work can reach and change it.
inline void GiveToUnprivilegedUser(const std::filesystem::path& path) {
  const UnprivilegedUser user = TheUnprivilegedUser();
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), user.uid, user.gid), 0) << path;
  }
}

// Runs `work` as that user and gives its result.
inline bool AsUnprivilegedUser(const std::function<bool()>& work) {
  if (::geteuid() != 0) return work();
  const UnprivilegedUser user = TheUnprivilegedUser();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(user.gid, user.gid, user.gid) != 0 ||
        ::setresuid(user.uid, user.uid, user.uid) != 0) {
      ::_exit(2);
    }
    ::_exit(work() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) {
    ADD_FAILURE() << "could not start the unprivileged part";
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 2) {
    ADD_FAILURE() << "the unprivileged part did not run to its end";
    return false;
  }
  return WEXITSTATUS(status) == 0;
}

}  // namespace tavrin::test
