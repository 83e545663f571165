#include "metadata.h"

#include <acl/libacl.h>
#include <attr/libattr.h>

#include <cstring>

namespace zarvel::posix {
namespace {

// The owner first, then the group alone, where the owner may not be given
// away; a file this process may not give to anybody keeps the runner's.
void CopyOwner(int to, const struct stat& from) {
  if (::fchown(to, from.st_uid, from.st_gid) == 0) return;
  if (::fchown(to, static_cast<uid_t>(-1), from.st_gid) != 0) {
    // Nor the group: the file keeps the runner's.
  }
}

// The ACLs and the mode bits go through the ACL library; a security label
// is the system's to give to a new file.
int SkipPermissionsAndLabels(const char* name, struct error_context* context) {
  if (std::strncmp(name, "security.", 9) == 0) return 0;
  return attr_copy_check_permissions(name, context);
}

}  // namespace

bool CopyMetadata(int from, const struct stat& fromStatus, const std::string& fromPath, int to,
                  const std::string& toPath, FileError* error) {
  CopyOwner(to, fromStatus);
  if (attr_copy_fd(fromPath.c_str(), from, toPath.c_str(), to, SkipPermissionsAndLabels, nullptr) !=
          0 &&
      errno != ENOTSUP) {
    return Fail(error, fromPath, errno);
  }
  // After the owner: giving a file away clears its set-user and set-group
  // bits, which the mode then puts back.
  if (perm_copy_fd(fromPath.c_str(), from, toPath.c_str(), to, nullptr) != 0) {
    return Fail(error, fromPath, errno);
  }
  // The ACL carries the permission bits alone: the set-user, set-group and
  // sticky bits come here (the group bits are the ACL's mask, as set).
  if ((fromStatus.st_mode & 07000) != 0 && ::fchmod(to, fromStatus.st_mode & 07777) != 0) {
    return Fail(error, toPath, errno);
  }
  return true;
}

}  // namespace zarvel::posix
