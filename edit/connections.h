// How the editor's server holds its connections and reads its requests. HTTP is read and
// written by Beast's parser and serializer over the socket itself; no TLS is linked (the server
// listens on loopback only). Any local program may connect without the token, so no connection
// may keep the page waiting while it sends nothing:
//   - each connection has a thread of its own (no pool for idle ones to fill), and the threads
//     are bounded: the listener waits for one to end before it takes another;
//   - the live connections are bounded in all and for each client address; one that would pass
//     a bound closes the connection that has waited longest for its request, or been held up
//     longest by its client (sending a request, or a body no handler asked for, or not taking
//     its answer), or open a while with requests sent ahead of their answers, a newcomer last;
//     never one the server is working on; when every one is, the newcomer waits a moment for
//     a place and is closed if none comes;
//   - a connection that sends nothing is closed after a second (before its first request, as
//     between requests), and a request must arrive whole within a deadline, its line and
//     headers within a bound however many reads they take (as are a chunk's size line and the
//     trailers of a chunked body).
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace edit {

struct ConnectionLimits {
  size_t total = 64;                         // live connections
  size_t per_client = 48;                    // live connections from one address
  size_t threads = 128;                      // connection threads, those being closed among them
  int backlog = 1024;                        // connections the kernel holds until they are taken
  size_t requests = 1000;                    // on one connection
  size_t header_bytes = 16u << 10;           // a request's line and headers
  std::chrono::milliseconds idle{1000};      // waiting for a request's first byte
  std::chrono::milliseconds request{10000};  // from a request's first byte to its answer
  std::chrono::milliseconds io{5000};        // any one read or write
};

namespace http = boost::beast::http;
using Answer = http::response<http::string_body>;

// What a request's body came to.
struct Body {
  enum class Status { kWhole, kTooLarge, kMalformed };
  Status status = Status::kWhole;
  std::string bytes;  // the body, when whole
  std::string why;    // what is wrong with it, when malformed
};

// A request as its handler sees it: its line and headers read, its body not yet. read_body
// keeps at most KEEP bytes; a longer body is read on, unkept, up to DRAIN bytes (so that its
// sender hears the answer rather than a reset), past which the connection is closed.
struct Request {
  const http::request_header<>& head;
  std::function<Body(size_t keep, size_t drain)> read_body;
};
using Handler = std::function<void(Request&, Answer&)>;

// An HTTP/1.1 server whose connections are held as above. The handler sets the answer's status,
// headers and body; the server adds the length and whether the connection stays open, and
// sends the headers alone to a HEAD. A body the handler leaves unread is read and let go.
class BoundedServer {
 public:
  explicit BoundedServer(Handler handler, ConnectionLimits limits = {});
  ~BoundedServer();
  BoundedServer(const BoundedServer&) = delete;
  BoundedServer& operator=(const BoundedServer&) = delete;

  // Binds ADDRESS (IPv4) at PORT, 0 being a free one, and listens; the port, or std::nullopt.
  std::optional<uint16_t> bind(const char* address, uint16_t port);
  // Serves until stop(), from any thread. False if nothing is bound.
  bool run();
  bool running() const;
  void stop();

  struct Table;
  struct State;

 private:
  void serve(int fd);

  ConnectionLimits limits_;
  std::unique_ptr<Table> table_;
  std::unique_ptr<State> state_;
};

}  // namespace edit
