/*
 * POSIX versions of the engine's file calls. CWorkFile wraps a descriptor opened for its owner
 * only, refusing a symbolic link at the path, and writes until every byte is out. Results are
 * placed by renaming, or by copying into a mkstemp scratch file in the destination folder and
 * renaming that over the target. Either way the placed file then gets the mode a new file would
 * have under the current umask.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "EngineFiles.h"

struct CWorkFile::Handle {
  // -1 means not open; an empty path leaves it so.
  int fd = -1;
};

// Readable by its owner only: it holds plaintext while a file is opened.
CWorkFile::CWorkFile(const std::string& path)
    : m_handle(new Handle{path.empty() ? -1
                                       : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                              0600)}) {}

// The close's result is lost here; a caller that needs it calls Close first, and this second call
// then returns true.
CWorkFile::~CWorkFile() { Close(); }

bool CWorkFile::IsOpen() const { return m_handle->fd >= 0; }

bool CWorkFile::Write(const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(m_handle->fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, so the loop cannot spin forever.
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool CWorkFile::Close() {
  if (!IsOpen()) return true;
  const int fd = m_handle->fd;
  // The descriptor is forgotten before closing, so a failed close is never retried or repeated by
  // the destructor.
  m_handle->fd = -1;
  return close(fd) == 0;
}

unsigned long CurrentProcessId() { return static_cast<unsigned long>(getpid()); }

void DeleteWorkFile(const std::string& path) { unlink(path.c_str()); }

namespace {

// The mode of any new file, for results made under a private mode.
void GiveNewFileMode(const std::string& path) {
  // The umask can only be read by setting it, so it is restored at once; with 022 the file gets
  // 0644.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(path.c_str(), 0666 & ~mask);
}

}  // namespace

bool IsReplaceableTarget(const std::string& target) {
  // Read-only is a mode without the owner's write bit, as the copy checks too.
  struct stat st;
  // Any lstat failure counts as replaceable; lstat makes a symbolic link at the target not a plain
  // file, so it is refused.
  return lstat(target.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0);
}

bool RenameIntoPlace(const std::string& file, const std::string& target) {
  if (!IsReplaceableTarget(target)) return false;
  if (rename(file.c_str(), target.c_str()) != 0) return false;  // another file system: copied instead
  // The work file was its owner's only.
  GiveNewFileMode(target);
  return true;
}

bool IsSameFile(const std::string& first, const std::string& second) {
  struct stat a, b;
  return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

bool CopyIntoPlace(const std::string& file, const std::string& folder, const std::string& target) {
  // `folder` must end with a separator; mkstemp fills the six X's in place, keeping the scratch
  // file on the target's file system so the final rename succeeds.
  std::string scratch = folder + ".tssXXXXXX";
  const int out = mkstemp(&scratch[0]);
  if (out < 0) return false;
  const int in = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = in >= 0;
  std::vector<char> buffer(1 << 20);
  while (ok) {
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // Zero bytes read is end of file and success; an error other than EINTR fails the copy.
      ok = got == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      ok = put > 0;
      if (ok) done += put;
    }
  }
  if (in >= 0) close(in);
  // The close is checked even after a failure, and the rename happens only when reading, writing
  // and closing all succeeded.
  ok = close(out) == 0 && ok && rename(scratch.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(scratch.c_str());
    return false;
  }
  GiveNewFileMode(target);
  return true;
}
