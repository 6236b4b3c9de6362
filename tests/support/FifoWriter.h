// A FIFO under a file's name, with a writer waiting to hand it a text: a
// reader that opens the FIFO gets the text and then its end, so a reader
// that wrongly takes the FIFO for a file reads it instead of hanging. At its
// end the object opens the FIFO itself without waiting, which releases a
// writer that no reader came to. The text stays within a pipe's buffer
// (64 KiB), so the writer never waits for a reader to make room.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace testfifo {

class CFifoWriter {
 public:
  CFifoWriter(std::string path, std::string text) : m_path(std::move(path)) {
    m_bMade = ::mkfifo(m_path.c_str(), 0600) == 0;
    if (!m_bMade) return;
    // The FIFO itself, however its name is replaced meanwhile.
    m_nFifo = ::open(m_path.c_str(), O_PATH | O_CLOEXEC);
    m_thread = std::thread([path = m_path, text = std::move(text)] {
      // A reader that leaves before the end must not end the test program.
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
      const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      std::size_t done = 0;
      while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::close(fd);
    });
  }
  ~CFifoWriter() {
    if (!m_bMade) return;
    // Held open until the writer is done: its writes then never fail.
    const std::string fifo = "/proc/self/fd/" + std::to_string(m_nFifo);
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    m_thread.join();
    if (fd >= 0) ::close(fd);
    struct stat named {}, own {};
    if (::lstat(m_path.c_str(), &named) == 0 && ::fstat(m_nFifo, &own) == 0 &&
        named.st_ino == own.st_ino && named.st_dev == own.st_dev)
      ::unlink(m_path.c_str());
    ::close(m_nFifo);
  }
  CFifoWriter(const CFifoWriter&) = delete;
  CFifoWriter& operator=(const CFifoWriter&) = delete;

  bool IsMade() const { return m_bMade; }

 private:
  std::string m_path;
  bool m_bMade = false;
  int m_nFifo = -1;
  std::thread m_thread;
};

}  // namespace testfifo
