// How the editor's server holds its connections. Any local program may connect without the
// token, so no connection may keep the page waiting while it sends nothing:
//   - each connection has a thread of its own (no pool for idle ones to fill), and the threads
//     are bounded: the listener waits for one to end before it takes another;
//   - the live connections are bounded in all and for each client address; one that would pass
//     a bound closes the connection that has waited longest for its request (never one being
//     answered), or, when every one is being answered, is itself closed;
//   - a connection that sends nothing is closed after a second (before its first request, as
//     between requests), and a request must arrive whole within a deadline.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>

namespace edit {

struct ConnectionLimits {
  size_t total = 64;                         // live connections
  size_t per_client = 48;                    // live connections from one address
  size_t threads = 128;                      // connection threads, those being closed among them
  int backlog = 1024;                        // connections the kernel holds until they are taken
  size_t requests = 1000;                    // on one connection
  std::chrono::milliseconds idle{1000};      // waiting for a request's first byte
  std::chrono::milliseconds request{10000};  // from a request's first byte to its answer
  std::chrono::milliseconds io{5000};        // any one read or write
};

// An httplib server whose connections are held as above.
class BoundedServer : public httplib::Server {
 public:
  explicit BoundedServer(ConnectionLimits limits = {});
  ~BoundedServer() override;
  BoundedServer(const BoundedServer&) = delete;
  BoundedServer& operator=(const BoundedServer&) = delete;

  // After a bind: the library listens with a backlog of 5, past which the kernel drops a new
  // connection's first packet (and its sender waits a second to try again) whenever a few
  // arrive at once, the page's among them.
  void widen_backlog();

  struct Table;

 private:
  bool process_and_close_socket(socket_t sock) override;

  ConnectionLimits limits_;
  std::unique_ptr<Table> table_;
};

}  // namespace edit
