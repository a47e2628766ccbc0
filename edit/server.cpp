#include "edit/server.h"

#include <signal.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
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

void refuse(Answer& res, unsigned status, std::string_view why) {
  res.result(status);
  res.set(http::field::content_type, kJson);
  res.body() = "{\"error\": \"" + std::string(why) + "\"}";
}

// What every answer carries: nothing cached (the font changes), no type guessing, and the page
// may not be framed by another site nor load anything but its own files.
void set_common_headers(Answer& res) {
  res.set(http::field::cache_control, "no-store");
  res.set("X-Content-Type-Options", "nosniff");
  res.set("Referrer-Policy", "no-referrer");
  res.set("Content-Security-Policy",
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

namespace {

// The methods that `path` answers ("" if none): the page's files and the API's reads are
// read-only, the font is also written.
std::string_view methods_of(std::string_view path) {
  if (path == "/api/font") return "GET, HEAD, PUT";
  if (path == "/api/check" || path == "/api/format" || path == "/") return "GET, HEAD";
  for (const Asset& a : page_assets())
    if (path == a.path) return "GET, HEAD";
  return "";
}

const Asset* asset_at(std::string_view path) {
  if (path == "/") path = "/index.html";
  for (const Asset& a : page_assets())
    if (path == a.path) return &a;
  return nullptr;
}

}  // namespace

struct Server::Impl {
  explicit Impl(std::string t, Handlers h)
      : token(std::move(t)),
        handlers(std::move(h)),
        http([this](Request& req, Answer& res) { answer(req, res); }) {}

  std::string token;
  Handlers handlers;
  BoundedServer http;
  uint16_t port = 0;

  // The two names of this server, "127.0.0.1:PORT" and "localhost:PORT", made once.
  std::string own_host, own_name;

  // The value of the header NAME when the request has exactly one ("" else): of two, whichever
  // is checked, the other might be what is acted on.
  static std::string_view only(const Request& req, http::field name) {
    return req.head.count(name) == 1 ? req.head[name] : std::string_view();
  }

  bool host_is_ours(const Request& req) const {
    const std::string_view host = only(req, http::field::host);
    return host == own_host || host == own_name;
  }

  static bool origin_is_pages(const Request& req) {
    const std::string_view value = only(req, http::field::origin), scheme = "http://";
    return value.size() > scheme.size() && value.substr(0, scheme.size()) == scheme &&
           value.substr(scheme.size()) == only(req, http::field::host);
  }

  bool has_token(const Request& req) const {
    const std::string_view auth = only(req, http::field::authorization);
    constexpr std::string_view kBearer = "Bearer ";
    return auth.size() > kBearer.size() && auth.substr(0, kBearer.size()) == kBearer &&
           same_secret(auth.substr(kBearer.size()), token);
  }

  static void answer_options(Answer& res, std::string_view allowed) {
    res.result(http::status::no_content);
    res.set(http::field::allow, allowed);
  }

  // Before anything is read of the body, so that a refused request is not taken in: whether
  // the request was answered here.
  bool refused(const Request& req, std::string_view path, Answer& res) {
    if (!host_is_ours(req)) {
      refuse(res, 403, "the Host header does not name this server");
      return true;
    }
    const std::string_view method = req.head.method_string();
    // OPTIONS asks what may be done, and changes nothing: answered with the methods, never
    // refused as a write. It grants no other site anything (no Access-Control header), so a
    // browser's preflight for a request from another page still fails.
    if (method == "OPTIONS" && req.head.target() == "*") {
      answer_options(res, "GET, HEAD, PUT");
      return true;
    }
    const bool api = path.substr(0, 5) == "/api/";
    if (api && !has_token(req)) {
      res.set(http::field::www_authenticate, "Bearer");
      refuse(res, 401, "no valid token: open the address the command printed");
      return true;
    }
    if (method == "OPTIONS") {
      const std::string_view allowed = methods_of(path);
      if (allowed.empty())
        refuse(res, 404, "no such thing");
      else
        answer_options(res, allowed);
      return true;
    }
    if (method != "GET" && method != "HEAD" && !origin_is_pages(req)) {
      refuse(res, 403, "a write must come from the editor's own page");
      return true;
    }
    return false;
  }

  static void send(Answer& res, const Reply& r) {
    res.result(static_cast<unsigned>(r.status));
    if (!r.version.empty()) res.set(http::field::etag, r.version);
    res.set(http::field::content_type, kJson);
    res.body() = r.body;
  }

  // The body as it comes, Content-Length or chunked, kept up to kMaxBody. A longer body is
  // read on to its end (up to a bound, else the connection is dropped) so that the sender
  // hears 413 rather than a reset, but not kept; one that cannot be read (a chunk size that
  // is no hexadecimal number, a body cut short) is answered 400, with what is wrong.
  void put_font(Request& req, Answer& res) {
    const Body body = req.read_body(kMaxBody, kMaxDrained);
    if (body.status == Body::Status::kTooLarge) return refuse(res, 413, "the request is too large");
    if (body.status == Body::Status::kMalformed) return refuse(res, 400, body.why);
    send(res, handlers.put_font(body.bytes, req.head["If-Match"]));
  }

  void answer(Request& req, Answer& res) {
    set_common_headers(res);
    const std::string_view target = req.head.target();
    const std::string_view path = target.substr(0, target.find('?'));
    if (refused(req, path, res)) return;
    const http::verb method = req.head.method();
    const bool read = method == http::verb::get || method == http::verb::head;
    if (read && path == "/api/font") return send(res, handlers.get_font());
    if (read && path == "/api/check") return send(res, handlers.get_check());
    if (read && path == "/api/format") return send(res, handlers.get_format());
    if (method == http::verb::put && path == "/api/font") return put_font(req, res);
    if (const Asset* a = read ? asset_at(path) : nullptr) {
      res.set(http::field::content_type, a->content_type);
      res.body().assign(a->bytes);
      return;
    }
    const std::string_view allowed = methods_of(path);
    if (allowed.empty()) return refuse(res, 404, "no such thing");
    res.set(http::field::allow, allowed);
    refuse(res, 405, "this path answers " + std::string(allowed) + " only");
  }
};

Server::Server(std::string token, Handlers handlers)
    : impl_(std::make_unique<Impl>(std::move(token), std::move(handlers))) {}

Server::~Server() = default;

std::optional<uint16_t> Server::bind(uint16_t port) {
  const auto bound = impl_->http.bind(kLoopback, port);
  if (!bound) return std::nullopt;
  impl_->port = *bound;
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
  return impl_->http.run();
}

bool Server::running() const {
  return impl_->http.running();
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
