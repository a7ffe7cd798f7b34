#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "EngineFiles.h"

struct CWorkFile::Handle {
  int fd = -1;
};

// Readable by its owner only: it holds plaintext while a file is opened.
CWorkFile::CWorkFile(const std::string& path)
    : m_handle(new Handle{path.empty() ? -1
                                       : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                              0600)}) {}

CWorkFile::~CWorkFile() { Close(); }

bool CWorkFile::IsOpen() const { return m_handle->fd >= 0; }

bool CWorkFile::Write(const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(m_handle->fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool CWorkFile::Close() {
  if (!IsOpen()) return true;
  const int fd = m_handle->fd;
  m_handle->fd = -1;
  return close(fd) == 0;
}

unsigned long CurrentProcessId() { return static_cast<unsigned long>(getpid()); }

void DeleteWorkFile(const std::string& path) { unlink(path.c_str()); }

bool RenameIntoPlace(const std::string& file, const std::string& target) {
  // Read-only is a mode without the owner's write bit, as the copy checks too.
  struct stat st;
  if (lstat(target.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0)) return false;
  if (rename(file.c_str(), target.c_str()) != 0) return false;  // another file system: copied instead
  // The work file was its owner's only; the result gets the mode of any new file.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(target.c_str(), 0666 & ~mask);
  return true;
}
