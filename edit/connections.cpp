#include "edit/connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/error.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>
#include <cerrno>
#include <condition_variable>
#include <limits>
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
  kStalled,    // its answer held up by a client that does not take it
};

// Whether the connection waits on its client in the midst of a request: reading a request (or
// a body no handler asked for), or writing an answer the client does not take.
bool held_by_client(Phase phase) {
  return phase == Phase::kReading || phase == Phase::kStalled;
}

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

  // Takes a connection in, closing the idlest (make_room) when a bound is reached. When every
  // one is being answered, the newcomer waits a moment for a place (an answer takes
  // milliseconds): nullptr if none comes, and the newcomer must go.
  Connection* admit(int fd, std::string client) {
    std::unique_lock lock(mutex);
    const auto until = Clock::now() + kGrace;
    while (!room_for(client))
      if (changed.wait_until(lock, until) == std::cv_status::timeout && !room_for(client))
        return nullptr;
    const auto now = Clock::now();
    live.push_back({fd, std::move(client), Phase::kWaiting, now, now, false});
    return &live.back();
  }

  void enter(Connection* c, Phase phase) {
    {
      std::lock_guard lock(mutex);
      c->phase = phase;
      c->since = Clock::now();
    }
    changed.notify_all();  // one that was answered may now make room
  }

  void leave(Connection* c) {
    {
      std::lock_guard lock(mutex);
      live.remove_if([c](const Connection& o) { return &o == c; });
    }
    changed.notify_all();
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
  // Under the lock: closes the connection that looks idlest (of `client`, if given), in this
  // order, the longest waiting of each kind first:
  //   0. one that has waited a while for its request, nothing come;
  //   1. one held by its client a while (a request begun with nothing more come, or an answer
  //      not taken), nothing come;
  //   2. one open a while with its next request come and not yet read: a client that sends
  //      requests ahead faster than it takes the answers (kept, such clients could hold every
  //      place between their answers and leave a newcomer, the page, none);
  //   3. one open a while and held by its client;
  //   4. one that has only just come, nothing come yet (its request may be on its way);
  //   5. any held by its client.
  // One that has only just come with its request on its way, most likely the page's, goes
  // last; one being answered never. Its thread sees the socket shut and ends it.
  // Under the lock: whether a newcomer from `client` has a place, the idlest closed to make one
  // where a bound is reached.
  bool room_for(const std::string& client) {
    size_t all = 0, theirs = 0;
    for (const Connection& c : live) {
      if (c.closing) continue;
      ++all;
      if (c.client == client) ++theirs;
    }
    if (theirs >= limits.per_client) {
      if (!make_room(&client)) return false;
      --all;  // the one closed
    }
    return all < limits.total || make_room(nullptr);
  }

  bool make_room(const std::string* client) {
    const auto settled = Clock::now() - kGrace;
    const auto candidate = [&](const Connection& c, int pass) {
      if (c.closing || (client && c.client != *client)) return false;
      const bool waiting = c.phase == Phase::kWaiting, held = held_by_client(c.phase);
      const bool open_a_while = c.admitted < settled;
      switch (pass) {
        case 0:
          return waiting && c.since < settled && !has_bytes(c.fd);
        case 1:
          return held && c.since < settled && !has_bytes(c.fd);
        case 2:
          return waiting && open_a_while;
        case 3:
          return held && open_a_while;
        case 4:
          return waiting && !has_bytes(c.fd);
        default:
          return held;
      }
    };
    // Waiting, the one that has waited longest; held by their client, the one that came first:
    // a request sent at once is read at once, whatever the crowd that came before it.
    const auto age = [](const Connection& c, int pass) {
      return pass == 0 || pass == 4 ? c.since : c.admitted;
    };
    Connection* oldest = nullptr;
    for (int pass = 0; pass < 6 && !oldest; ++pass)
      for (Connection& c : live)
        if (candidate(c, pass) && (!oldest || age(c, pass) < age(*oldest, pass))) oldest = &c;
    if (!oldest) return false;
    oldest->closing = true;
    ::shutdown(oldest->fd, SHUT_RDWR);
    return true;
  }

  std::mutex mutex;
  std::condition_variable changed;  // a connection left, or its phase changed
  std::list<Connection> live;       // a list, so that a connection stays where it is
};

namespace {

namespace beast = boost::beast;
using beast::error_code;

// One connection's reads and writes, each bounded in time, a request's reads also by its
// deadline; it tells the table when a request begins and when its answer does. A stream as
// Beast's reads and writes take one.
class TimedStream {
 public:
  TimedStream(int fd, Connection* c, BoundedServer::Table& table)
      : fd_(fd), connection_(c), table_(table) {}

  // Before each request: whether its first byte comes within the idle time (or came already,
  // BUFFERED behind the last one).
  bool await_request(bool buffered) {
    return buffered || wait_for(fd_, POLLIN, Clock::now() + table_.limits.idle);
  }

  // Its line and headers in: from here on the request is being answered.
  void answering() {
    if (phase_ == Phase::kAnswering) return;
    if (phase_ == Phase::kWaiting) begin();  // it came whole with the request before
    head_left_ = std::numeric_limits<size_t>::max();
    phase_ = Phase::kAnswering;
    table_.enter(connection_, Phase::kAnswering);
  }

  void answered() {
    phase_ = Phase::kWaiting;
    table_.enter(connection_, Phase::kWaiting);
  }

  // A body no handler asked for is read as a request is: the connection waits on its client,
  // and may be closed to make room.
  void reading_unasked() {
    phase_ = Phase::kReading;
    table_.enter(connection_, Phase::kReading);
  }

  template <class MutableBuffers>
  size_t read_some(const MutableBuffers& buffers, error_code& ec) {
    ec = {};
    if (phase_ == Phase::kWaiting) {
      // The first read of a request starts its deadline.
      begin();
      phase_ = Phase::kReading;
      table_.enter(connection_, Phase::kReading);
    }
    // Beast bounds only what one read brings of a request's head, however many reads it takes.
    if (head_left_ == 0) {
      ec = http::error::header_limit;
      return 0;
    }
    const auto io = Clock::now() + table_.limits.io;
    if (!wait_for(fd_, POLLIN, std::min(io, deadline_))) {
      ec = boost::asio::error::timed_out;
      return 0;
    }
    for (const auto b : beast::buffers_range_ref(buffers)) {
      if (b.size() == 0) continue;
      ssize_t n;
      do n = ::recv(fd_, b.data(), std::min(b.size(), head_left_), 0);
      while (n < 0 && errno == EINTR);
      if (n < 0) ec.assign(errno, boost::system::system_category());
      if (n == 0) ec = boost::asio::error::eof;
      if (n <= 0) return 0;
      head_left_ -= static_cast<size_t>(n);
      return static_cast<size_t>(n);
    }
    return 0;
  }
  template <class MutableBuffers>
  size_t read_some(const MutableBuffers& buffers) {
    error_code ec;
    const size_t n = read_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }

  template <class ConstBuffers>
  size_t write_some(const ConstBuffers& buffers, error_code& ec) {
    ec = {};
    answering();
    std::array<iovec, 16> parts{};
    size_t count = 0;
    for (const auto b : beast::buffers_range_ref(buffers)) {
      if (count == parts.size()) break;
      if (b.size() == 0) continue;
      parts[count++] = {const_cast<void*>(b.data()), b.size()};
    }
    if (count == 0) return 0;
    // A client that does not take its answer holds the connection as one that sends nothing
    // does: it may be closed to make room while the write waits.
    const bool stalled = !wait_for(fd_, POLLOUT, Clock::now());
    if (stalled) table_.enter(connection_, Phase::kStalled);
    const bool writable = stalled ? wait_for(fd_, POLLOUT, Clock::now() + table_.limits.io) : true;
    if (stalled) table_.enter(connection_, Phase::kAnswering);
    if (!writable) {
      ec = boost::asio::error::timed_out;
      return 0;
    }
    msghdr m{};
    m.msg_iov = parts.data();
    m.msg_iovlen = count;
    ssize_t n;
    do n = ::sendmsg(fd_, &m, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      ec.assign(errno, boost::system::system_category());
      return 0;
    }
    return static_cast<size_t>(n);
  }
  template <class ConstBuffers>
  size_t write_some(const ConstBuffers& buffers) {
    error_code ec;
    const size_t n = write_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }

 private:
  void begin() {
    deadline_ = Clock::now() + table_.limits.request;
    head_left_ = table_.limits.header_bytes;
  }

  int fd_;
  Connection* connection_;
  BoundedServer::Table& table_;
  Phase phase_ = Phase::kWaiting;
  Clock::time_point deadline_ = Clock::time_point::max();
  size_t head_left_ = 0;  // what may yet be read of a request's line and headers
};

// A thread for each connection, at most `max` at once: the listener waits for room.
class ConnectionThreads {
 public:
  ConnectionThreads(size_t max, BoundedServer::Table& table) : max_(max), table_(table) {}
  ~ConnectionThreads() { shutdown(); }

  void enqueue(std::function<void()> fn) {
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

  void shutdown() {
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

using Parser = http::request_parser<http::buffer_body>;

// How much of a body no handler asked for is read and let go, so that the next request on the
// connection is found; past it the connection is closed.
constexpr size_t kMostDrained = 1u << 20;

// Whether a read failed because the connection ended or went quiet, rather than because of
// what it sent: then nothing is answered.
bool connection_gone(const error_code& ec) {
  return ec == http::error::end_of_stream || ec == http::error::partial_message ||
         ec == boost::asio::error::eof || ec == boost::asio::error::timed_out ||
         ec.category() == boost::system::system_category();
}

// What a body that could not be read is said to be.
std::string malformed_body(const error_code& ec) {
  if (ec == http::error::buffer_overflow)
    return "the chunked body is malformed: a chunk's size line, or its trailers, too long";
  if (ec == http::error::bad_chunk || ec == http::error::bad_chunk_extension)
    return "the chunked body is malformed: a chunk size that is no hexadecimal number, or a "
           "chunk that does not end where its size says";
  if (connection_gone(ec)) return "the body ends before its length";
  return "the body cannot be read: " + ec.message();
}

// One request's body through PARSER, kept up to KEEP bytes and read on up to DRAIN.
Body read_body(TimedStream& stream, beast::flat_buffer& buffer, Parser& parser, size_t keep,
               size_t drain) {
  Body body;
  // A client that waits to be told to send its body (curl does past 1 MB) is told so, unless
  // its length is known to be too large: then it is not asked for.
  const bool waits = beast::iequals(parser.get()[http::field::expect], "100-continue");
  if (const auto length = parser.content_length(); length && *length > (waits ? keep : drain)) {
    body.status = Body::Status::kTooLarge;
    return body;
  }
  if (waits && !parser.is_done()) {
    http::response<http::empty_body> go{http::status::continue_, parser.get().version()};
    error_code ec;
    http::write(stream, go, ec);
    if (ec) {
      body.status = Body::Status::kMalformed;
      body.why = malformed_body(ec);
      return body;
    }
  }
  size_t seen = 0;
  std::array<char, 16384> chunk;
  while (!parser.is_done()) {
    parser.get().body().data = chunk.data();
    parser.get().body().size = chunk.size();
    error_code ec;
    http::read(stream, buffer, parser, ec);
    if (ec == http::error::need_buffer) ec = {};
    if (ec) {
      body.status = Body::Status::kMalformed;
      body.why = malformed_body(ec);
      return body;
    }
    const size_t got = chunk.size() - parser.get().body().size;
    if (got > drain - seen) {
      body.status = Body::Status::kTooLarge;
      return body;
    }
    seen += got;
    if (seen <= keep) body.bytes.append(chunk.data(), got);
  }
  if (seen > keep) {
    body.status = Body::Status::kTooLarge;
    body.bytes.clear();
  }
  return body;
}

Answer refusal(http::status status, const std::string& why) {
  Answer res{status, 11};
  res.set(http::field::content_type, "application/json; charset=utf-8");
  res.body() = R"({"error": ")" + why + "\"}";
  return res;
}

// The answer to a request whose line or headers could not be read.
Answer unreadable_request(const error_code& ec) {
  if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
    return refusal(http::status::request_header_fields_too_large,
                   "the request's line and headers are too long");
  // Beast's words for what it found ("bad method", "bad field") hold no quote.
  return refusal(http::status::bad_request,
                 "the request's line or headers are malformed: " + ec.message());
}

// Whether the request's body is sent in a coding other than chunked alone (gzip under it,
// identity, chunked twice): Beast would read no body then, and what the sender means as one
// would be taken for the next request.
bool unknown_coding(const http::request_header<>& head) {
  const size_t codings = head.count(http::field::transfer_encoding);
  return codings > 1 ||
         (codings == 1 && !beast::iequals(head[http::field::transfer_encoding], "chunked"));
}

}  // namespace

struct BoundedServer::State {
  Handler handler;
  int listener = -1;
  std::atomic<bool> serving{false}, stopping{false};
};

BoundedServer::BoundedServer(Handler handler, ConnectionLimits limits)
    : limits_(limits), table_(std::make_unique<Table>(limits)), state_(std::make_unique<State>()) {
  state_->handler = std::move(handler);
}

BoundedServer::~BoundedServer() {
  if (state_->listener >= 0) ::close(state_->listener);
}

std::optional<uint16_t> BoundedServer::bind(const char* address, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  // SO_REUSEADDR only, so that a port just left in TIME_WAIT can be taken again; with
  // SO_REUSEPORT a second server (of the same user) would bind the same port and take part of
  // its connections.
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  socklen_t len = sizeof addr;
  if (::inet_pton(AF_INET, address, &addr.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, limits_.backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  if (state_->listener >= 0) ::close(state_->listener);
  state_->listener = fd;
  return ntohs(addr.sin_port);
}

bool BoundedServer::run() {
  if (state_->listener < 0) return false;
  {
    ConnectionThreads threads(limits_.threads, *table_);
    state_->serving = true;
    while (!state_->stopping) {
      const int fd = ::accept4(state_->listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        threads.enqueue([this, fd] { serve(fd); });
        continue;
      }
      if (state_->stopping || errno == EINVAL || errno == EBADF) break;
      // Out of descriptors or memory for a moment: a pause, not a spin.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    threads.shutdown();
  }
  state_->serving = false;
  return true;
}

bool BoundedServer::running() const {
  return state_->serving;
}

void BoundedServer::stop() {
  state_->stopping = true;
  // Wakes the listener's accept.
  if (state_->listener >= 0) ::shutdown(state_->listener, SHUT_RDWR);
}

void BoundedServer::serve(int fd) {
  // An answer's header and body may go out as two writes; without this the second waits for
  // the browser's delayed acknowledgement of the first (some 40 ms on loopback).
  const int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  if (Connection* c = table_->admit(fd, peer_address(fd))) {
    TimedStream stream(fd, c, *table_);
    // What came beyond one request belongs to the next. Beast parses a chunk's size line and
    // the trailers only once they are whole in it: bounded as a request's head is.
    beast::flat_buffer buffer(limits_.header_bytes);
    for (size_t n = limits_.requests; n > 0 && !state_->stopping; --n) {
      if (!stream.await_request(buffer.size() > 0)) break;
      Parser parser;
      parser.header_limit(static_cast<uint32_t>(limits_.header_bytes));
      // read_body bounds what is kept and what is read (none would refuse every length, as
      // Beast compares a length with an unset limit).
      parser.body_limit(std::numeric_limits<std::uint64_t>::max());
      error_code ec;
      http::read_header(stream, buffer, parser, ec);
      if (ec || unknown_coding(parser.get())) {
        if (!ec || !connection_gone(ec)) {
          Answer res = ec ? unreadable_request(ec)
                          : refusal(http::status::not_implemented,
                                    "no Transfer-Encoding but chunked alone is understood");
          res.keep_alive(false);
          res.prepare_payload();
          http::write(stream, res, ec);
        }
        break;
      }
      stream.answering();
      const auto& head = parser.get();
      bool read = false;
      Request req{head, [&](size_t keep, size_t drain) {
                    read = true;
                    return read_body(stream, buffer, parser, keep, drain);
                  }};
      Answer res{http::status::ok, head.version()};
      state_->handler(req, res);
      // A body no handler asked for is let go, unless its sender waits to be told to send it:
      // then it is not sent, and the connection closes.
      if (!read && !beast::iequals(head[http::field::expect], "100-continue")) {
        stream.reading_unasked();
        read_body(stream, buffer, parser, 0, kMostDrained);
      }
      // Only a body read to its end leaves the next request where it starts.
      res.keep_alive(parser.is_done() && head.keep_alive() && n > 1 && !state_->stopping);
      res.prepare_payload();
      http::response_serializer<http::string_body> out{res};
      if (head.method() == http::verb::head)
        http::write_header(stream, out, ec);
      else
        http::write(stream, out, ec);
      if (ec || !res.keep_alive()) break;
      stream.answered();
    }
    table_->leave(c);
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace edit
