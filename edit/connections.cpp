#include "edit/connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace edit {

namespace {

using Clock = std::chrono::steady_clock;

// How long a new connection may wait for its request before it counts as idle.
constexpr std::chrono::milliseconds kGrace{200};

enum class Phase {
  kWaiting,    // for a request's first byte
  kReading,    // a request's line and headers begun, not yet all in
  kAnswering,  // its headers in: being answered (its body read, its handler run, its answer
               // written)
};

struct Connection {
  int fd = -1;
  std::string client;
  Phase phase = Phase::kWaiting;
  Clock::time_point since;     // when the phase began
  Clock::time_point admitted;  // when it came
  bool closing = false;        // closed by another to make room; its thread is ending it
};

int poll_timeout(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60'000));
}

// Whether the socket becomes ready for `events` before `until`.
bool wait_for(int fd, short events, Clock::time_point until) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int r = ::poll(&p, 1, poll_timeout(until));
    if (r > 0) return true;
    if (r == 0 || errno != EINTR) return false;
  }
}

bool has_bytes(int fd) {
  int n = 0;
  return ::ioctl(fd, FIONREAD, &n) == 0 && n > 0;
}

std::string peer_address(int fd, int* port = nullptr) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return "";
  char text[INET6_ADDRSTRLEN] = "";
  if (addr.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    if (port) *port = ntohs(in->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    if (port) *port = ntohs(in6->sin6_port);
  }
  return text;
}

}  // namespace

struct BoundedServer::Table {
  explicit Table(const ConnectionLimits& l) : limits(l) {}

  // Takes a connection in, closing the one that has waited longest (one waiting for a request
  // before one still reading it) when a bound is reached; nullptr if every one is being
  // answered, and the newcomer must go.
  Connection* admit(int fd, std::string client) {
    std::lock_guard lock(mutex);
    size_t all = 0, theirs = 0;
    for (const Connection& c : live) {
      if (c.closing) continue;
      ++all;
      if (c.client == client) ++theirs;
    }
    if (theirs >= limits.per_client && !make_room(&client)) return nullptr;
    if (all >= limits.total && !make_room(nullptr)) return nullptr;
    const auto now = Clock::now();
    live.push_back({fd, std::move(client), Phase::kWaiting, now, now, false});
    return &live.back();
  }

  void enter(Connection* c, Phase phase) {
    std::lock_guard lock(mutex);
    c->phase = phase;
    c->since = Clock::now();
  }

  void leave(Connection* c) {
    std::lock_guard lock(mutex);
    live.remove_if([c](const Connection& o) { return &o == c; });
  }

  // When the server stops: whoever waits for a request, or sends one slowly, need not be
  // waited for.
  void close_unanswered() {
    std::lock_guard lock(mutex);
    for (Connection& c : live)
      if (c.phase != Phase::kAnswering) ::shutdown(c.fd, SHUT_RDWR);
  }

  const ConnectionLimits limits;

 private:
  // Under the lock: closes the connection that looks idlest (of `client`, if given): one that
  // has waited a while for its request, else one that has been reading a request a while with
  // nothing more come, else one that has only just come (its request may be on its way), else
  // any reading one.
  // A connection with bytes come and not yet read is sending: it goes last. Its thread sees
  // the socket shut and ends it.
  bool make_room(const std::string* client) {
    const auto settled = Clock::now() - kGrace;
    const auto candidate = [&](const Connection& c, int pass) {
      if (c.closing || (client && c.client != *client)) return false;
      if (pass == 3) return c.phase == Phase::kReading;
      if (has_bytes(c.fd)) return false;
      if (pass == 1) return c.phase == Phase::kReading && c.since < settled;
      return c.phase == Phase::kWaiting && (pass == 2 || c.since < settled);
    };
    // Among those reading a request, the one that came first: a request sent at once is read
    // at once, whatever the crowd that came before it.
    const auto age = [](const Connection& c, int pass) {
      return pass % 2 == 1 ? c.admitted : c.since;
    };
    Connection* oldest = nullptr;
    for (int pass = 0; pass < 4 && !oldest; ++pass)
      for (Connection& c : live)
        if (candidate(c, pass) && (!oldest || age(c, pass) < age(*oldest, pass))) oldest = &c;
    if (!oldest) return false;
    oldest->closing = true;
    ::shutdown(oldest->fd, SHUT_RDWR);
    return true;
  }

  std::mutex mutex;
  std::list<Connection> live;  // a list, so that a connection stays where it is
};

namespace {

// One connection's reads and writes for httplib, each bounded in time, a request's reads also
// by its deadline; it tells the table when a request begins and when its answer does.
class TimedStream final : public httplib::Stream {
 public:
  TimedStream(int fd, Connection* c, BoundedServer::Table& table)
      : fd_(fd), connection_(c), table_(table) {}

  // Before each request: whether its first byte comes within the idle time.
  bool await_request() {
    if (pos_ < len_) return true;  // the next request came with the last one
    return wait_for(fd_, POLLIN, Clock::now() + table_.limits.idle);
  }

  void answered() {
    phase_ = Phase::kWaiting;
    table_.enter(connection_, Phase::kWaiting);
  }

  bool is_readable() const override { return pos_ < len_ || wait_for(fd_, POLLIN, read_until()); }
  bool is_writable() const override {
    return wait_for(fd_, POLLOUT, Clock::now() + table_.limits.io);
  }

  ssize_t read(char* ptr, size_t size) override {
    if (pos_ == len_ && !fill()) return -1;
    const size_t n = std::min(size, len_ - pos_);
    std::copy_n(buffer_ + pos_, n, ptr);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    answering();
    if (!is_writable()) return -1;
    for (;;) {
      const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
      if (n >= 0 || errno != EINTR) return n;
    }
  }

  // httplib asks for the peer's address once it has read a request's line and headers, before
  // it reads the body or routes it: from then on the request is being answered.
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    answering();
    ip = peer_address(fd_, &port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    char text[INET_ADDRSTRLEN] = "";
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
      port = ntohs(addr.sin_port);
    }
    ip = text;
  }
  socket_t socket() const override { return fd_; }

 private:
  Clock::time_point read_until() const {
    const auto io = Clock::now() + table_.limits.io;
    return phase_ == Phase::kWaiting ? io : std::min(io, deadline_);
  }

  void answering() const {
    if (phase_ == Phase::kAnswering) return;
    phase_ = Phase::kAnswering;
    table_.enter(connection_, Phase::kAnswering);
  }

  bool fill() {
    if (phase_ == Phase::kWaiting) {
      // The first read of a request starts its deadline; those of its body come after it
      // is being answered.
      phase_ = Phase::kReading;
      deadline_ = Clock::now() + table_.limits.request;
      table_.enter(connection_, Phase::kReading);
    }
    if (!wait_for(fd_, POLLIN, read_until())) return false;
    ssize_t n;
    do n = ::recv(fd_, buffer_, sizeof buffer_, 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    pos_ = 0;
    len_ = static_cast<size_t>(n);
    return true;
  }

  int fd_;
  Connection* connection_;
  BoundedServer::Table& table_;
  mutable Phase phase_ = Phase::kWaiting;  // changes on reads and writes, and on being asked
  Clock::time_point deadline_;
  char buffer_[4096];
  size_t pos_ = 0, len_ = 0;
};

// A thread for each connection, at most `max` at once: the listener waits for room.
class ConnectionThreads final : public httplib::TaskQueue {
 public:
  ConnectionThreads(size_t max, BoundedServer::Table& table) : max_(max), table_(table) {}

  void enqueue(std::function<void()> fn) override {
    std::unique_lock lock(mutex_);
    join_ended();
    room_.wait(lock, [this] { return running_ < max_; });
    ++running_;
    try {
      threads_.emplace_back([this, fn = std::move(fn)] {
        fn();
        std::lock_guard done(mutex_);
        ended_.push_back(std::this_thread::get_id());
        --running_;
        room_.notify_all();
      });
    } catch (const std::system_error&) {
      // No thread to be had: the listener serves this connection itself.
      --running_;
      lock.unlock();
      fn();
    }
  }

  void shutdown() override {
    table_.close_unanswered();
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return running_ == 0; });
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    ended_.clear();
  }

 private:
  // Under the lock.
  void join_ended() {
    for (const std::thread::id id : ended_) {
      const auto t = std::find_if(threads_.begin(), threads_.end(),
                                  [id](const std::thread& x) { return x.get_id() == id; });
      if (t == threads_.end()) continue;
      t->join();
      threads_.erase(t);
    }
    ended_.clear();
  }

  const size_t max_;
  BoundedServer::Table& table_;
  std::mutex mutex_;
  std::condition_variable room_;
  size_t running_ = 0;
  std::list<std::thread> threads_;
  std::vector<std::thread::id> ended_;
};

}  // namespace

BoundedServer::BoundedServer(ConnectionLimits limits)
    : limits_(limits), table_(std::make_unique<Table>(limits)) {
  new_task_queue = [this] { return new ConnectionThreads(limits_.threads, *table_); };
}

BoundedServer::~BoundedServer() = default;

void BoundedServer::widen_backlog() {
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, limits_.backlog);
}

bool BoundedServer::process_and_close_socket(socket_t sock) {
  // An answer's header and body go out as two writes; without this the second waits for the
  // browser's delayed acknowledgement of the first (some 40 ms on loopback).
  const int yes = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  bool served = false;
  if (Connection* c = table_->admit(sock, peer_address(sock))) {
    TimedStream stream(sock, c, *table_);
    for (size_t n = limits_.requests; n > 0 && svr_sock_ != INVALID_SOCKET; --n) {
      if (!stream.await_request()) break;
      bool closed = false;
      served = process_request(stream, n == 1, closed, nullptr);
      if (!served || closed) break;
      stream.answered();
    }
    table_->leave(c);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

}  // namespace edit
