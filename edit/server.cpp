#include "edit/server.h"

#include <httplib.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "edit/assets.h"
#include "edit/connections.h"

namespace edit {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr const char* kJson = "application/json; charset=utf-8";
// How much of a body beyond kMaxBody is read and let go, so that its sender gets an answer.
constexpr size_t kMaxDrained = 1u << 30;

// Compares without stopping at the first difference, so that the time taken tells nothing
// about how much of a guessed token was right.
bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t k = 0; k < a.size(); ++k) diff = static_cast<unsigned char>(diff | (a[k] ^ b[k]));
  return diff == 0;
}

void refuse(httplib::Response& res, int status, std::string_view why) {
  res.status = status;
  res.set_content("{\"error\": \"" + std::string(why) + "\"}", kJson);
}

// What every answer carries: nothing cached (the font changes), no type guessing, and the page
// may not be framed by another site nor load anything but its own files.
void set_common_headers(httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("Content-Security-Policy",
                 "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                 "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
}

}  // namespace

std::string random_token() {
  // The kernel's generator, which blocks only until it is seeded once after boot.
  std::array<unsigned char, 32> bytes{};
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t r = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (r > 0)
      got += static_cast<size_t>(r);
    else if (errno != EINTR)
      std::abort();  // no token is better than a guessable one
  }
  std::string out;
  char hex[3];
  for (const unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    out += hex;
  }
  return out;
}

struct Server::Impl {
  std::string token;
  Handlers handlers;
  BoundedServer http;
  uint16_t port = 0;

  // The two names of this server, "127.0.0.1:PORT" and "localhost:PORT", made once.
  std::string own_host, own_name;

  bool host_is_ours(const httplib::Request& req) const {
    const std::string host = req.get_header_value("Host");
    return host == own_host || host == own_name;
  }

  bool origin_is_pages(const httplib::Request& req) const {
    if (!req.has_header("Origin")) return false;
    const std::string origin = req.get_header_value("Origin");
    const std::string_view scheme = "http://";
    return origin.size() > scheme.size() && origin.compare(0, scheme.size(), scheme) == 0 &&
           std::string_view(origin).substr(scheme.size()) == req.get_header_value("Host");
  }

  bool has_token(const httplib::Request& req) const {
    const std::string auth = req.get_header_value("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    return auth.size() > kBearer.size() && auth.compare(0, kBearer.size(), kBearer) == 0 &&
           same_secret(std::string_view(auth).substr(kBearer.size()), token);
  }

  // The methods that `path` answers ("" if none): the page's files and the API's reads are
  // read-only, the font is also written.
  static std::string_view methods_of(const std::string& path) {
    if (path == "/api/font") return "GET, HEAD, PUT";
    if (path == "/api/check" || path == "/api/format" || path == "/") return "GET, HEAD";
    for (const Asset& a : page_assets())
      if (path == a.path) return "GET, HEAD";
    return "";
  }

  static httplib::Server::HandlerResponse answer_options(httplib::Response& res,
                                                         std::string_view allowed) {
    res.status = 204;
    res.set_header("Allow", std::string(allowed));
    return httplib::Server::HandlerResponse::Handled;
  }

  // Runs before the body is read, so that a refused request is not read at all.
  httplib::Server::HandlerResponse guard(const httplib::Request& req, httplib::Response& res) {
    set_common_headers(res);
    if (!host_is_ours(req)) {
      refuse(res, 403, "the Host header does not name this server");
      return httplib::Server::HandlerResponse::Handled;
    }
    // OPTIONS asks what may be done, and changes nothing: answered with the methods, never
    // refused as a write. It grants no other site anything (no Access-Control header), so a
    // browser's preflight for a request from another page still fails.
    if (req.method == "OPTIONS" && req.path == "*") return answer_options(res, "GET, HEAD, PUT");
    const bool api = req.path.rfind("/api/", 0) == 0;
    if (api && !has_token(req)) {
      res.set_header("WWW-Authenticate", "Bearer");
      refuse(res, 401, "no valid token: open the address the command printed");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.method == "OPTIONS") {
      const std::string_view allowed = methods_of(req.path);
      if (allowed.empty()) {
        refuse(res, 404, "no such thing");
        return httplib::Server::HandlerResponse::Handled;
      }
      return answer_options(res, allowed);
    }
    if (req.method != "GET" && req.method != "HEAD" && !origin_is_pages(req)) {
      refuse(res, 403, "a write must come from the editor's own page");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  // With its charset the type is not one the library compresses (see the page's files).
  static void send(httplib::Response& res, const Reply& r) {
    res.status = r.status;
    if (!r.version.empty()) res.set_header("ETag", r.version);
    res.set_content(r.body, kJson);
  }

  // The body as it comes, Content-Length or chunked, kept up to kMaxBody. A longer body is
  // read on to its end (up to a bound, else the connection is dropped) so that the sender
  // hears 413 rather than a reset, but not kept. A body that cannot be read to its end (a chunk
  // size that is no hexadecimal number, a body cut short) is answered 400, as what it is.
  struct Body {
    std::string bytes;
    int status = 200;  // 200, 400 or 413
  };
  static Body read_body(const httplib::Request& req, const httplib::ContentReader& reader) {
    Body body;
    size_t seen = 0;
    bool beyond_drain = false;
    const bool whole = reader([&](const char* data, size_t length) {
      if (length > kMaxDrained - seen) {
        beyond_drain = true;
        return false;
      }
      seen += length;
      if (seen <= kMaxBody) body.bytes.append(data, length);
      return true;
    });
    // The library refuses a Content-Length beyond the bound before any of it is read.
    if (beyond_drain || seen > kMaxBody ||
        (!is_chunked(req) && req.get_header_value<uint64_t>("Content-Length") > kMaxBody))
      body.status = 413;
    else if (!whole)
      body.status = 400;
    if (body.status == 400)
      body.bytes = is_chunked(req)
                       ? "the chunked body is malformed: a chunk size that is no hexadecimal "
                         "number, or a body that ends before its last chunk"
                       : "the body ends before its Content-Length";
    return body;
  }

  static bool is_chunked(const httplib::Request& req) {
    std::string coding = req.get_header_value("Transfer-Encoding");
    std::transform(coding.begin(), coding.end(), coding.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return coding.find("chunked") != std::string::npos;
  }

  void add_routes() {
    http.set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res) { return guard(req, res); });
    http.set_payload_max_length(kMaxBody);
    // The library's default also sets SO_REUSEPORT, with which a second server (of the same
    // user) binds the same port and takes part of its connections. Only SO_REUSEADDR here, so
    // that a port in use is refused and a port just left in TIME_WAIT is not.
    http.set_socket_options([](socket_t sock) {
      const int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    for (const Asset& a : page_assets()) {
      const std::string path(a.path);
      // Given by a provider of a known length, which the library sends as it is: it would
      // compress a body set whole (brotli, some 25 ms for a 16 KB module), which over loopback
      // costs more than it saves.
      auto serve = [a](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(a.bytes.size(), std::string(a.content_type),
                                 [a](size_t offset, size_t length, httplib::DataSink& sink) {
                                   return sink.write(a.bytes.data() + offset,
                                                     std::min(length, a.bytes.size() - offset));
                                 });
      };
      http.Get(path, serve);
      if (path == "/index.html") http.Get("/", serve);
    }
    http.Get("/api/font", [this](const httplib::Request&, httplib::Response& res) {
      send(res, handlers.get_font());
    });
    http.Put("/api/font", [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
      const Body body = read_body(req, reader);
      if (body.status == 413) return refuse(res, 413, "the request is too large");
      if (body.status == 400) {
        // What is left of the request cannot be told from the next one.
        res.set_header("Connection", "close");
        return refuse(res, 400, body.bytes);
      }
      send(res, handlers.put_font(body.bytes, req.get_header_value("If-Match")));
    });
    http.Get("/api/check", [this](const httplib::Request&, httplib::Response& res) {
      send(res, handlers.get_check());
    });
    http.Get("/api/format", [this](const httplib::Request&, httplib::Response& res) {
      send(res, handlers.get_format());
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (res.body.empty()) {
        set_common_headers(res);
        refuse(res, res.status, res.status == 413 ? "the request is too large" : "no such thing");
      }
    });
  }
};

Server::Server(std::string token, Handlers handlers) : impl_(std::make_unique<Impl>()) {
  impl_->token = std::move(token);
  impl_->handlers = std::move(handlers);
  impl_->add_routes();
}

Server::~Server() = default;

std::optional<uint16_t> Server::bind(uint16_t port) {
  if (port == 0) {
    const int any = impl_->http.bind_to_any_port(kLoopback);
    if (any <= 0 || any > 65535) return std::nullopt;
    impl_->port = static_cast<uint16_t>(any);
  } else {
    if (!impl_->http.bind_to_port(kLoopback, port)) return std::nullopt;
    impl_->port = port;
  }
  impl_->http.widen_backlog();
  char name[32];
  std::snprintf(name, sizeof name, "%s:%u", kLoopback, unsigned{impl_->port});
  impl_->own_host = name;
  std::snprintf(name, sizeof name, "localhost:%u", unsigned{impl_->port});
  impl_->own_name = name;
  return impl_->port;
}

std::string Server::address() const {
  return std::string("http://").append(impl_->own_host).append("/#token=").append(impl_->token);
}

bool Server::run() {
  return impl_->http.listen_after_bind();
}

bool Server::running() const {
  return impl_->http.is_running();
}

void Server::stop() {
  impl_->http.stop();
}

bool Server::serve_until_signalled(const std::function<void()>& ready) {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  ::signal(SIGPIPE, SIG_IGN);  // a browser that goes away mid-answer is no reason to end

  std::atomic<bool> ended{false}, listened{true};
  std::thread listener([&] {
    listened = run();
    ended = true;
  });
  while (!running() && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!ended) ready();
  const timespec tick{0, 200'000'000};
  while (!ended && sigtimedwait(&stops, nullptr, &tick) < 0) {
  }
  stop();
  listener.join();
  return listened;
}

}  // namespace edit
