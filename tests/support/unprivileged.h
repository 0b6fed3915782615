#pragma once
// Parts of a test that need an ordinary user's permissions. Run as root (as
// in CI), they run in a child process that keeps its user but gives up the
// capabilities that override file permissions, so it meets the permission
// bits as any owner does, even where a folder above the test's own (a
// chroot's root, say) lets no other user through; run as anyone else, they
// run in the test's own process.

#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/syscall.h>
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

// The user the work runs as: always ourselves (under root, without the
// permission-overriding capabilities).
inline UnprivilegedUser TheUnprivilegedUser() { return {::geteuid(), ::getegid()}; }

// A user other than ourselves, for files that someone else owns.
inline UnprivilegedUser AnotherUser() {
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
  const pid_t child = ::fork();
  if (child == 0) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) ::_exit(2);
    for (const unsigned cap : {0u + CAP_DAC_OVERRIDE, 0u + CAP_DAC_READ_SEARCH, 0u + CAP_FOWNER}) {
      const unsigned bit = 1u << (cap % 32);
      data[cap / 32].effective &= ~bit;
      data[cap / 32].permitted &= ~bit;
      data[cap / 32].inheritable &= ~bit;
    }
    if (::syscall(SYS_capset, &header, data) != 0) ::_exit(2);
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
