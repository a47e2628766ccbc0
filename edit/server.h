// The editor's HTTP server: the page, and an API over one font whose work is done by the
// caller's handlers. It listens on 127.0.0.1 only and guards every request:
//   - the Host header must name the server's own address (127.0.0.1:PORT or localhost:PORT),
//     so that a page of another site that resolves its name to 127.0.0.1 is refused;
//   - every /api/ request carries "Authorization: Bearer TOKEN" (401 otherwise);
//   - a write's Origin must be the page's own (http:// and the Host);
//   - each of those headers comes once: a request with two is refused as one without;
//   - a request body is bounded, however it is sent (a body in a coding other than chunked alone
//     is refused, 501); no request names a file (the handlers know the one font);
//   - connections are bounded and an idle one closed soon (edit/connections.h), so that
//     connections that send nothing cannot keep the page waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace edit {

struct Reply {
  int status = 200;
  std::string body;     // JSON
  std::string version;  // the font file's version, sent as the ETag, when the answer has one
};

struct Handlers {
  std::function<Reply()> get_font;  // GET /api/font
  // PUT /api/font: the body a JSON form, and the If-Match header ("" when there is none): the
  // version the form was made from, or "*" for whatever the file holds now.
  std::function<Reply(std::string_view form, std::string_view if_match)> put_font;
  std::function<Reply()> get_check;   // GET /api/check
  std::function<Reply()> get_format;  // GET /api/format: the format's limits, the code page
};

inline constexpr size_t kMaxBody = 4u << 20;  // far above the JSON form of the largest font

// A token of 32 random bytes from the kernel (getrandom), as 64 hexadecimal digits.
std::string random_token();

class Server {
 public:
  Server(std::string token, Handlers handlers);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1:port, port 0 being a free one; returns the port, or std::nullopt.
  std::optional<uint16_t> bind(uint16_t port);
  // The page's address, with the token in the fragment (never sent to a server).
  std::string address() const;
  // Serves until stop(), from any thread. False if it could not listen.
  bool run();
  // Whether run() is serving; a stop() before then would not reach it.
  bool running() const;
  void stop();

  // Serves until SIGINT or SIGTERM, calling ready() once requests are taken (so that whoever
  // reads what it prints, and a Ctrl+C right after, finds the server serving). The signals are
  // blocked in the calling thread and the server's and taken here by sigtimedwait, so that a
  // request in progress finishes. False if it could not listen.
  bool serve_until_signalled(const std::function<void()>& ready);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace edit
