/*
 * Turns a text such as "1,0,19" into sensor types and shapes, builds a simulated collector from
 * them, and lets two signals pull it out and plug it in. CSimulatedCollector keeps the parsed spec
 * and one start time, and builds a fresh rig from both at each Plug that finds none.
 * CSimulatedHotPlug drives it: the signal handler finds a pipe through a global atomic and writes
 * one byte, and the thread in Run turns that byte into a call. The collector must outlive the hot
 * plug object, which holds a reference to it.
 */
#include "sim/collector/SimulateMode.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>

#include "platform/afx/Clock.h"

namespace {

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

std::string ShapeList(const std::vector<std::string>& shapes) {
  std::string list;
  for (const std::string& s : shapes) list += (list.empty() ? "" : ", ") + s;
  return list;
}

}  // namespace

// Fills a local spec and copies it out only at the end, so a refused value leaves the caller's
// spec untouched.
BOOL ParseSimulateSpec(const std::string& value, TSimulateSpec* spec, std::string* error) {
  TSimulateSpec parsed;
  const std::string text = WithoutBlanks(value);
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return FALSE;
  };
  const std::string noList = "\"" + value + "\" is not a list of sensor type codes";
  if (text.empty() || text == "1") {
    parsed.types = {1, 19, 0, 0};
  } else {
    std::size_t at = 0;
    for (int channel = 0;; ++channel) {
      const std::size_t comma = text.find(',', at);
      const std::string entry = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      // A fifth entry is refused here before it can index past the four channels. A trailing
      // comma, as in "1,", leaves an empty last entry and is refused too.
      if (channel >= 4 || entry.empty()) return fail(noList);
      const std::size_t colon = entry.find(':');
      const std::string code = entry.substr(0, colon);
      // At most three digits keeps std::stoi far from overflow; "999" passes here and fails the
      // 255 limit below.
      if (code.empty() || code.size() > 3) return fail(noList);
      for (char c : code)
        if (!std::isdigit(static_cast<unsigned char>(c))) return fail(noList);
      const int type = std::stoi(code);
      if (type > 255) return fail(noList);
      parsed.types[channel] = static_cast<BYTE>(type);
      if (colon != std::string::npos) {
        const std::string shape = entry.substr(colon + 1);
        const std::vector<std::string> shapes = SimShapesOf(static_cast<BYTE>(type));
        bool known = false;
        for (const std::string& s : shapes) known = known || s == shape;
        if (!known) {
          if (shapes.empty()) return fail("\"" + entry + "\": sensor type " + code + " has no shapes to choose");
          return fail("\"" + entry + "\": sensor type " + code + " has no shape \"" + shape + "\" (" +
                      ShapeList(shapes) + ")");
        }
        parsed.shapes[channel] = shape;
      }
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }
  if (spec != nullptr) *spec = parsed;
  return TRUE;
}

// The types are zeroed first, so a refused value leaves four zeros. Shapes in the value are
// checked but not handed back.
BOOL ParseSimulateSpec(const std::string& value, BYTE types[4]) {
  TSimulateSpec spec;
  for (int i = 0; i < 4; ++i) types[i] = 0;
  if (!ParseSimulateSpec(value, &spec)) return FALSE;
  for (int i = 0; i < 4; ++i) types[i] = spec.types[i];
  return TRUE;
}

std::unique_ptr<CSimCollectorRig> StartSimulatedCollector(const TSimulateSpec& spec, ULONGLONG startUs) {
  // Read once before the loop, so all channels share the same start.
  if (startUs == 0) startUs = ClockNowUs();
  const std::array<std::shared_ptr<CSimSource>, 4> sources = MakeSimSources(spec);
  auto rig = std::make_unique<CSimCollectorRig>(CSimCollectorRig::Plug("simulated-collector"));
  for (int ch = 0; ch < 4; ++ch) {
    rig->collector->PlugSensor(ch, spec.types[ch]);
    if (sources[ch]) rig->collector->SetSource(ch, sources[ch], startUs);
  }
  return rig;
}

std::unique_ptr<CSimCollectorRig> StartSimulatedCollector(const std::string& value) {
  TSimulateSpec spec;
  if (!ParseSimulateSpec(value, &spec)) return nullptr;
  return StartSimulatedCollector(spec);
}

CSimulatedCollector::CSimulatedCollector(const TSimulateSpec& spec, ULONGLONG startUs)
    : m_spec(spec), m_startUs(startUs) {}

CSimulatedCollector::~CSimulatedCollector() { Unplug(); }

std::unique_ptr<CSimulatedCollector> CSimulatedCollector::Start(const std::string& value, std::string* error) {
  TSimulateSpec spec;
  if (!ParseSimulateSpec(value, &spec, error)) return nullptr;
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<CSimulatedCollector> simulated(new CSimulatedCollector(spec, ClockNowUs()));
  simulated->Plug();
  return simulated;
}

void CSimulatedCollector::Unplug() {
  std::unique_ptr<CSimCollectorRig> rig;
  {
    std::lock_guard<std::mutex> l(m_lock);
    // Taking the rig out under the lock lets just one of several concurrent calls unplug it; the
    // slower work then runs with the lock released.
    rig = std::move(m_rig);
  }
  if (rig) rig->Unplug();
}

void CSimulatedCollector::Plug() {
  std::lock_guard<std::mutex> l(m_lock);
  // The lock is held while the rig is built, so two concurrent calls cannot build two. Passing the
  // first start time again is what lets the motions continue.
  if (!m_rig) m_rig = StartSimulatedCollector(m_spec, m_startUs);
}

bool CSimulatedCollector::IsPlugged() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_rig != nullptr;
}

CSimCollectorRig* CSimulatedCollector::Rig() {
  std::lock_guard<std::mutex> l(m_lock);
  return m_rig.get();
}

namespace {

// The write end of the listening pipe, for the signal handler (-1: none).
std::atomic<int> g_hotPlugPipe{-1};
struct sigaction g_formerUnplug, g_formerPlug;

constexpr char kUnplugRequest = 'u';
constexpr char kPlugRequest = 'p';
constexpr char kQuitRequest = 'q';

// Only what is safe in a signal handler: one write, errno kept.
void OnHotPlugSignal(int signal) {
  // The interrupted code may be about to read errno, which write can change.
  const int saved = errno;
  const int fd = g_hotPlugPipe.load();
  if (fd >= 0) {
    const char request = signal == SIGUSR1 ? kUnplugRequest : kPlugRequest;
    [[maybe_unused]] const ssize_t n = ::write(fd, &request, 1);
  }
  errno = saved;
}

}  // namespace

CSimulatedHotPlug::CSimulatedHotPlug(CSimulatedCollector& collector) : m_collector(collector) {
  static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the pipe without a lock");
  if (::pipe2(m_pipe, O_CLOEXEC) != 0) {
    m_pipe[0] = m_pipe[1] = -1;
    return;
  }
  // A full pipe drops a request rather than block the handler.
  ::fcntl(m_pipe[1], F_SETFL, ::fcntl(m_pipe[1], F_GETFL) | O_NONBLOCK);
  int none = -1;
  // Succeeds only while no other object has its pipe registered; the loser closes its own pipe and
  // never starts a thread, which is how IsListening tells.
  if (!g_hotPlugPipe.compare_exchange_strong(none, m_pipe[1])) {
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
    m_pipe[0] = m_pipe[1] = -1;
    return;
  }
  // The reader starts before the handlers are installed, and its being joinable also tells the
  // destructor that there are handlers to restore.
  m_thread = std::thread([this] { Run(); });
  struct sigaction action = {};
  action.sa_handler = OnHotPlugSignal;
  sigemptyset(&action.sa_mask);
  // Calls the signal interrupts go on; the toolkit's would not all retry.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGUSR1, &action, &g_formerUnplug);
  ::sigaction(SIGUSR2, &action, &g_formerPlug);
}

CSimulatedHotPlug::~CSimulatedHotPlug() {
  if (!m_thread.joinable()) return;
  ::sigaction(SIGUSR1, &g_formerUnplug, nullptr);
  ::sigaction(SIGUSR2, &g_formerPlug, nullptr);
  // Withdrawn before the descriptors are closed, since their numbers may be reused by other files.
  g_hotPlugPipe.store(-1);
  // Quitting goes through the same pipe, so requests already queued are carried out first.
  const char quit = kQuitRequest;
  // The reader empties a full pipe soon.
  while (::write(m_pipe[1], &quit, 1) < 0 && (errno == EINTR || errno == EAGAIN)) ::usleep(1000);
  m_thread.join();
  ::close(m_pipe[0]);
  ::close(m_pipe[1]);
}

int CSimulatedHotPlug::GetDoneCount() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_nDone;
}

// Blocks in read between requests; the end of the pipe or a read error other than an interruption
// ends the thread.
void CSimulatedHotPlug::Run() {
  for (;;) {
    char request = 0;
    const ssize_t n = ::read(m_pipe[0], &request, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || request == kQuitRequest) return;
    if (request == kUnplugRequest) m_collector.Unplug();
    if (request == kPlugRequest) m_collector.Plug();
    std::lock_guard<std::mutex> l(m_lock);
    // Counted after the call returns, so a caller that sees the count rise knows the request is
    // finished. A request that changed nothing counts too: two unplugs in a row give 2.
    ++m_nDone;
  }
}
