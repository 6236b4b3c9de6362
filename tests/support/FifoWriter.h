// A FIFO under a file's name, with a writer waiting to hand it a text: a
// reader that opens the FIFO gets the text and then its end, so a reader
// that wrongly takes the FIFO for a file reads it instead of hanging. At its
// end the object opens the FIFO itself without waiting, which releases a
// writer that no reader came to. The text stays within a pipe's buffer
// (64 KiB), so the writer never waits for a reader to make room.
// WasOpenedToRead tells whether a reader opened the FIFO at all: a reader
// that should have refused it, and would have waited for ever without this
// writer, is caught whether or not it went on to read.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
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
    // A reader's close is noted by the kernel before the close returns, so
    // it is seen as soon as the reader is done with the FIFO.
    m_nNotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_nNotify >= 0) ::inotify_add_watch(m_nNotify, m_path.c_str(), IN_CLOSE_NOWRITE);
    // The writer opens the FIFO itself too: a file renamed over its name
    // before the writer got to it (a reader's atomic write) must not take
    // the text.
    const std::string fifo = "/proc/self/fd/" + std::to_string(m_nFifo);
    m_thread = std::thread([path = fifo, text = std::move(text)] {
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
    if (m_nNotify >= 0) ::close(m_nNotify);
  }

  // TRUE once a reader has opened the FIFO and closed it again.
  bool WasOpenedToRead() {
    alignas(inotify_event) char events[4096];
    while (m_nNotify >= 0) {
      const ssize_t n = ::read(m_nNotify, events, sizeof events);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        if (e->mask & IN_CLOSE_NOWRITE) m_bReadOpened = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return m_bReadOpened;
  }
  CFifoWriter(const CFifoWriter&) = delete;
  CFifoWriter& operator=(const CFifoWriter&) = delete;

  bool IsMade() const { return m_bMade; }

 private:
  std::string m_path;
  bool m_bMade = false;
  int m_nFifo = -1;
  int m_nNotify = -1;
  bool m_bReadOpened = false;
  std::thread m_thread;
};

}  // namespace testfifo
