// strokefont edit as a server: what it refuses (no token, a foreign Host, a write from another
// origin, a body too large, a path of its own choosing), what its API gives and writes, and how
// it stops.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "fontfile/strokes.h"
#include "support/fixture.h"
#include "support/run.h"

namespace {

const std::string kStrokefont = STROKEFONT_BINARY;
const std::string kSample = SAMPLE_FONT;
constexpr size_t kMaxBody = 4u << 20;

// strokefont edit FONT, running; its address read from the first line it prints.
class Editor {
 public:
  explicit Editor(const std::string& font, const std::vector<std::string>& more = {},
                  const std::string& path_env = "") {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<std::string> args = {kStrokefont, "edit", font};
      args.insert(args.end(), more.begin(), more.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      if (!path_env.empty()) ::setenv("PATH", path_env.c_str(), 1);
      ::execv(kStrokefont.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    fd_ = out[0];
    address_ = read_line();
    const auto colon = address_.find(':', 7);
    const auto slash = address_.find('/', 7);
    if (colon != std::string::npos && slash != std::string::npos) {
      port_ = std::stoi(address_.substr(colon + 1, slash - colon - 1));
      token_ = address_.substr(address_.find("#token=") + 7);
    }
  }
  ~Editor() {
    if (pid_ > 0 && !stopped_) stop(SIGKILL);
    if (fd_ >= 0) ::close(fd_);
  }

  // The exit status after the signal, or -1 if it did not end within 10 s.
  int stop(int signal = SIGINT) {
    stopped_ = true;
    ::kill(pid_, signal);
    for (int k = 0; k < 1000; ++k) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_)
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      ::usleep(10'000);
    }
    return -1;
  }

  const std::string& address() const { return address_; }
  int port() const { return port_; }
  const std::string& token() const { return token_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(5);
    c.set_read_timeout(10);
    return c;
  }
  httplib::Headers good(bool write = false) const {
    httplib::Headers h = {{"Authorization", "Bearer " + token_}, {"Host", host()}};
    if (write) h.emplace("Origin", "http://" + host());
    return h;
  }

 private:
  std::string read_line() {
    std::string line;
    char c = 0;
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, 10'000) > 0 && ::read(fd_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  bool stopped_ = false;
  std::string address_, token_;
  int port_ = 0;
};

std::string copy_of_sample(const std::string& name) {
  const std::string bytes = fixture::read_file(kSample);
  return fixture::write_temp(name, fixture::Bytes(bytes.begin(), bytes.end()));
}

int status_of(const httplib::Result& r) {
  return r ? r->status : -1;
}

TEST(EditServer, PrintsItsAddressWithATokenAndStopsOnSigintAndSigterm) {
  for (const int signal : {SIGINT, SIGTERM}) {
    Editor editor(copy_of_sample("stop.skf"));
    EXPECT_TRUE(editor.address().starts_with("http://127.0.0.1:")) << editor.address();
    EXPECT_EQ(editor.token().size(), 64u);
    EXPECT_GT(editor.port(), 0);
    EXPECT_EQ(editor.stop(signal), 0);
  }
  // Two servers, two tokens.
  Editor a(copy_of_sample("a.skf")), b(copy_of_sample("b.skf"));
  EXPECT_NE(a.token(), b.token());
  EXPECT_NE(a.port(), b.port());
}

TEST(EditServer, RefusesWithoutTheTokenAFromForeignHostAndAWriteFromAnotherOrigin) {
  const std::string font = copy_of_sample("refused.skf");
  const std::string before = fixture::read_file(font);
  Editor editor(font);
  const std::string host = editor.host();
  const std::string bearer = "Bearer " + editor.token();
  const std::string form = fixture::run(kStrokefont, {"export", font, "-o", "-"}).out;
  const std::string page = "http://" + host;

  struct Refusal {
    const char* name;
    const char* method;
    std::string path;
    httplib::Headers headers;
    int status;
  };
  const std::vector<Refusal> refusals = {
      {"no token", "GET", "/api/font", {{"Host", host}}, 401},
      {"wrong token", "GET", "/api/check", {{"Host", host}, {"Authorization", "Bearer 00"}}, 401},
      {"token of another length",
       "GET",
       "/api/font",
       {{"Host", host}, {"Authorization", bearer + "0"}},
       401},
      {"token not as Bearer",
       "GET",
       "/api/font",
       {{"Host", host}, {"Authorization", editor.token()}},
       401},
      {"token in the query", "GET", "/api/font?token=" + editor.token(), {{"Host", host}}, 401},
      {"the token and a second, wrong one",
       "GET",
       "/api/font",
       {{"Host", host}, {"Authorization", bearer}, {"Authorization", "Bearer 00"}},
       401},
      {"write without the token", "PUT", "/api/font", {{"Host", host}, {"Origin", page}}, 401},
      {"foreign Host, with the token",
       "GET",
       "/api/font",
       {{"Host", "evil.example:" + std::to_string(editor.port())}, {"Authorization", bearer}},
       403},
      {"Host of another port",
       "GET",
       "/api/font",
       {{"Host", "127.0.0.1:1"}, {"Authorization", bearer}},
       403},
      {"the page, for a foreign Host", "GET", "/", {{"Host", "evil.example"}}, 403},
      {"write from a foreign Origin",
       "PUT",
       "/api/font",
       {{"Host", host}, {"Authorization", bearer}, {"Origin", "http://evil.example"}},
       403},
      {"write from the other name of this server",
       "PUT",
       "/api/font",
       {{"Host", host},
        {"Authorization", bearer},
        {"Origin", "http://localhost:" + std::to_string(editor.port())}},
       403},
      {"write over https",
       "PUT",
       "/api/font",
       {{"Host", host}, {"Authorization", bearer}, {"Origin", "https://" + host}},
       403},
      {"write without an Origin",
       "PUT",
       "/api/font",
       {{"Host", host}, {"Authorization", bearer}},
       403},
      {"a path that names a file", "GET", "/../../etc/passwd", {{"Host", host}}, 404},
      {"an API that is not there",
       "GET",
       "/api/font/../../refused.skf",
       {{"Host", host}, {"Authorization", bearer}},
       404},
  };
  httplib::Client client = editor.client();
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    const httplib::Result res = std::string(r.method) == "PUT"
                                    ? client.Put(r.path, r.headers, form, "application/json")
                                    : client.Get(r.path, r.headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, r.status);
    EXPECT_EQ(res->body.find("\"glyphs\""), std::string::npos) << "the font was given away";
  }

  // A body beyond the bound is refused before it is read.
  const std::string huge(kMaxBody + 1, ' ');
  EXPECT_EQ(status_of(client.Put("/api/font", editor.good(true), huge, "application/json")), 413);

  EXPECT_EQ(editor.stop(), 0);
  EXPECT_EQ(fixture::read_file(font), before);
  EXPECT_FALSE(fixture::file_exists(font + "~"));
}

TEST(EditServer, ServesThePageAndTheFontAsExportAndCheckGiveThem) {
  const std::string font = copy_of_sample("served.skf");
  Editor editor(font);
  httplib::Client client = editor.client();

  // Both names of the server serve the page; none of it comes from elsewhere.
  for (const std::string& host : {editor.host(), "localhost:" + std::to_string(editor.port())}) {
    const auto res = client.Get("/", {{"Host", host}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(res->get_header_value("Content-Security-Policy").find("default-src 'none'"),
              std::string::npos);
    EXPECT_EQ(res->body.find("http"), std::string::npos) << "the page names another site";
  }
  const auto script = client.Get("/js/main.js", {{"Host", editor.host()}});
  ASSERT_TRUE(script);
  EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");

  const auto form = client.Get("/api/font", editor.good());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 200);
  EXPECT_EQ(form->body, fixture::run(kStrokefont, {"export", font, "-o", "-"}).out);
  const auto check = client.Get("/api/check", editor.good());
  ASSERT_TRUE(check);
  // As check --json gives them, each finding with the code of its glyph.
  const std::regex code_line(R"(,\n *"code": (null|\d+))");
  EXPECT_EQ(std::regex_replace(check->body, code_line, ""),
            fixture::run(kStrokefont, {"check", font, "--json"}).out);
  const auto format = client.Get("/api/format", editor.good());
  ASSERT_TRUE(format);
  EXPECT_NE(format->body.find(R"("grid":[-64,63])"), std::string::npos) << format->body;
  EXPECT_NE(format->body.find(R"("encoding":"latin1")"), std::string::npos) << format->body;
  EXPECT_EQ(editor.stop(), 0);
}

TEST(EditServer, AWriteCompilesAsCompileDoesAndKeepsTheOldFontAsBackup) {
  const std::string font = copy_of_sample("saved.skf");
  const std::string old = fixture::read_file(font);
  std::string form = fixture::run(kStrokefont, {"export", font, "-o", "-"}).out;
  Editor editor(font);
  httplib::Client client = editor.client();

  // A form that does not compile: 422 with compile's message and its place, nothing written.
  std::string bad = form;
  const std::string a = "\"strokes\": \"M0,0 L5,14 L10,0 M2,5 L8,5\"";
  const auto at = bad.find(a);
  ASSERT_NE(at, std::string::npos);
  bad.replace(at, a.size(), "\"strokes\": \"M0,0 L70,14\"");
  auto res = client.Put("/api/font", editor.good(true), bad, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 422);
  EXPECT_NE(res->body.find("\"where\":\"glyphs["), std::string::npos) << res->body;
  EXPECT_NE(res->body.find("coordinate 70 lies outside -64..63"), std::string::npos) << res->body;
  EXPECT_EQ(fixture::read_file(font), old);
  EXPECT_FALSE(fixture::file_exists(font + "~"));
  res = client.Put("/api/font", editor.good(true), "{not json", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 422);
  EXPECT_NE(res->body.find("line 1, column"), std::string::npos) << res->body;

  // A form that compiles: the file is what compile makes of it, the old one is FONT~, and the
  // answer is the new font's check.
  std::string edited = form;
  edited.replace(form.find(a), a.size(), "\"strokes\": \"M0,0 L7,14 L10,0 M2,5 L8,5\"");
  res = client.Put("/api/font", editor.good(true), edited, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body;
  EXPECT_NE(res->body.find("\"within_limits\": true"), std::string::npos) << res->body;
  const std::string json =
      fixture::write_temp("edited.json", fixture::Bytes(edited.begin(), edited.end()));
  const std::string expected = fixture::temp_dir() + "/expected.skf";
  ASSERT_EQ(fixture::run(kStrokefont, {"compile", json, "-o", expected}).status, 0);
  EXPECT_EQ(fixture::read_file(font), fixture::read_file(expected));
  EXPECT_EQ(fixture::read_file(font + "~"), old);

  // A second save keeps the version before it, not the first one.
  res = client.Put("/api/font", editor.good(true), form, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(fixture::read_file(font + "~"), fixture::read_file(expected));
  EXPECT_EQ(editor.stop(), 0);
}

TEST(EditServer, AFontChangedOnDiskIsNotOverwrittenUnlessTheSaveSaysSo) {
  const std::string font = copy_of_sample("changed.skf");
  Editor editor(font);
  httplib::Client client = editor.client();
  const auto loaded = client.Get("/api/font", editor.good());
  ASSERT_TRUE(loaded);
  const std::string version = loaded->get_header_value("ETag");
  EXPECT_FALSE(version.empty());
  const std::string form = loaded->body;

  // Another program writes the font while the page has it.
  std::string other = form;
  const std::string a = "\"strokes\": \"M0,0 L5,14 L10,0 M2,5 L8,5\"";
  ASSERT_NE(other.find(a), std::string::npos);
  other.replace(other.find(a), a.size(), "\"strokes\": \"M0,0 L5,15 L10,0\"");
  const std::string other_json =
      fixture::write_temp("other.json", fixture::Bytes(other.begin(), other.end()));
  ASSERT_EQ(fixture::run(kStrokefont, {"compile", other_json, "-o", font}).status, 0);
  const std::string theirs = fixture::read_file(font);

  // The page's save, with the version it read or with none (the one this server last gave),
  // is refused and says why; nothing is written.
  for (const std::string& if_match : {version, std::string()}) {
    httplib::Headers h = editor.good(true);
    if (!if_match.empty()) h.emplace("If-Match", if_match);
    const auto res = client.Put("/api/font", h, form, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 409);
    EXPECT_NE(res->body.find(font + "\",\"message\":\"changed on disk since the editor read it"),
              std::string::npos)
        << res->body;
    EXPECT_EQ(fixture::read_file(font), theirs);
    EXPECT_FALSE(fixture::file_exists(font + "~"));
  }

  // Overwriting on purpose ("*") keeps their font as FONT~; the answer gives the new version,
  // with which the next save goes through, and the old one is refused.
  httplib::Headers any = editor.good(true);
  any.emplace("If-Match", "*");
  const auto forced = client.Put("/api/font", any, form, "application/json");
  ASSERT_TRUE(forced);
  EXPECT_EQ(forced->status, 200) << forced->body;
  EXPECT_EQ(fixture::read_file(font + "~"), theirs);
  const std::string mine = forced->get_header_value("ETag");
  httplib::Headers next = editor.good(true);
  next.emplace("If-Match", mine);
  EXPECT_EQ(status_of(client.Put("/api/font", next, form, "application/json")), 200);
  httplib::Headers stale = editor.good(true);
  stale.emplace("If-Match", version + "0");
  EXPECT_EQ(status_of(client.Put("/api/font", stale, form, "application/json")), 409);

  // Reloading (a GET) makes what is on disk the page's version again.
  ASSERT_EQ(fixture::run(kStrokefont, {"compile", other_json, "-o", font}).status, 0);
  const auto reloaded = client.Get("/api/font", editor.good());
  ASSERT_TRUE(reloaded);
  httplib::Headers fresh = editor.good(true);
  fresh.emplace("If-Match", reloaded->get_header_value("ETag"));
  EXPECT_EQ(status_of(client.Put("/api/font", fresh, reloaded->body, "application/json")), 200);
  EXPECT_EQ(editor.stop(), 0);
}

// A raw request on a connection of its own; the answer read until it holds `until` or the
// connection closes ("" if none came). The request is sent as `request`, then `repeated`
// `times` over, then `tail`.
std::string raw_answer(int port, const std::string& request, size_t times = 0,
                       const std::string& repeated = "", const std::string& tail = "",
                       const std::string& until = "\r\n") {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return "";
  auto send_all = [fd](const std::string& s) {
    for (size_t at = 0; at < s.size();) {
      const ssize_t n = ::send(fd, s.data() + at, s.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<size_t>(n);
    }
    return true;
  };
  bool sent = send_all(request);
  for (size_t k = 0; sent && k < times; ++k) sent = send_all(repeated);
  if (sent) send_all(tail);
  std::string answer;
  char buf[256];
  pollfd p{fd, POLLIN, 0};
  while ((until.empty() || answer.find(until) == std::string::npos) && ::poll(&p, 1, 10'000) > 0) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    answer.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return answer;
}

std::string status_line(int port, const std::string& request, size_t times = 0,
                        const std::string& repeated = "", const std::string& tail = "") {
  const std::string answer = raw_answer(port, request, times, repeated, tail);
  return answer.substr(0, answer.find("\r\n"));
}

TEST(EditServer, AChunkedBodyIsBoundedAsALongOneIs) {
  const std::string font = copy_of_sample("chunked.skf");
  const std::string before = fixture::read_file(font);
  const std::string form = fixture::run(kStrokefont, {"export", font, "-o", "-"}).out;
  Editor editor(font);
  const std::string head = "PUT /api/font HTTP/1.1\r\nHost: " + editor.host() +
                           "\r\nAuthorization: Bearer " + editor.token() + "\r\nOrigin: http://" +
                           editor.host() + "\r\nTransfer-Encoding: chunked\r\n\r\n";
  auto chunk = [](const std::string& data) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
  };
  // The form and 5 MiB of spaces after it: read to its end, refused, nothing kept.
  EXPECT_EQ(status_line(editor.port(), head + chunk(form), 5, chunk(std::string(1u << 20, ' ')),
                        "0\r\n\r\n"),
            "HTTP/1.1 413 Payload Too Large");
  EXPECT_EQ(fixture::read_file(font), before);
  // The same form in chunks within the bound is saved.
  EXPECT_EQ(status_line(editor.port(),
                        head + chunk(form.substr(0, 100)) + chunk(form.substr(100)) + "0\r\n\r\n"),
            "HTTP/1.1 200 OK");
  EXPECT_EQ(editor.stop(), 0);
}

// Requests that ask nothing of the font, or that cannot be read, are answered for what they
// are: not as too large, nor as writes; each once, nothing after it taken for a request of its
// own.
TEST(EditServer, AMalformedChunkIsABadRequestAndOptionsNamesTheMethods) {
  const std::string font = copy_of_sample("options.skf");
  const std::string before = fixture::read_file(font);
  Editor editor(font);
  const std::string host = "Host: " + editor.host() + "\r\n";
  const std::string token = "Authorization: Bearer " + editor.token() + "\r\n";
  const std::string origin = "Origin: http://" + editor.host() + "\r\n";
  const std::string write = "PUT /api/font HTTP/1.1\r\n" + host + token + origin;
  const std::string put = write + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  // What a body whose end is not found would be taken for.
  const std::string next = "GET / HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n";
  std::string short_headers;
  for (int k = 0; k < 3000; ++k) short_headers += "X: x\r\n";
  struct Case {
    const char* name;
    std::string request;
    std::string status;
    std::string says;  // in the answer's headers or body
  };
  const std::vector<Case> cases = {
      {"a chunk size that is no number", put + "zz\r\n{}\r\n0\r\n\r\n", "HTTP/1.1 400 Bad Request",
       "chunk size"},
      {"a chunk size with a sign", put + "-5\r\nhello\r\n0\r\n\r\n", "HTTP/1.1 400 Bad Request",
       "chunk size"},
      {"a line that is no request", "GET\r\n" + host + "\r\n", "HTTP/1.1 400 Bad Request",
       "malformed"},
      {"headers too long",
       "GET / HTTP/1.1\r\n" + host + "X: " + std::string(20000, 'x') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large", "too long"},
      {"headers each short, too long in all", "GET / HTTP/1.1\r\n" + host + short_headers + "\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large", "too long"},
      {"a chunk's extensions too long",
       put + "1;x=" + std::string(20000, 'x') + "\r\n{\r\n0\r\n\r\n", "HTTP/1.1 400 Bad Request",
       "too long"},
      {"trailers too long", put + "0\r\nX: " + std::string(20000, 'x') + "\r\n\r\n",
       "HTTP/1.1 400 Bad Request", "too long"},
      {"a body in a coding of its own",
       write + "Transfer-Encoding: identity\r\nConnection: close\r\n\r\n" + next,
       "HTTP/1.1 501 Not Implemented", "chunked alone"},
      {"a body compressed under its chunks",
       write + "Transfer-Encoding: gzip, chunked\r\n\r\n" + "2\r\n{}\r\n0\r\n\r\n" + next,
       "HTTP/1.1 501 Not Implemented", "chunked alone"},
      {"a body too large that waits to be asked for",
       write + "Content-Length: " + std::to_string(kMaxBody + 1) +
           "\r\nExpect: 100-continue\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large", "too large"},
      {"a second Host, foreign",
       "GET /api/font HTTP/1.1\r\n" + host + token +
           "Host: evil.example\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 403 Forbidden", "Host header"},
      {"a write with a second Origin, foreign",
       write + "Origin: http://evil.example\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}",
       "HTTP/1.1 403 Forbidden", "own page"},
      {"the page's head", "HEAD / HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
       "HTTP/1.1 200 OK", "Content-Type: text/html"},
      {"a write to what is only read",
       "PUT /api/check HTTP/1.1\r\n" + host + token + "Origin: http://" + editor.host() +
           "\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}",
       "HTTP/1.1 405 Method Not Allowed", "Allow: GET, HEAD\r\n"},
      {"OPTIONS *", "OPTIONS * HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
       "HTTP/1.1 204 No Content", "Allow: GET, HEAD, PUT\r\n"},
      {"OPTIONS of the font",
       "OPTIONS /api/font HTTP/1.1\r\n" + host + token + "Connection: close\r\n\r\n",
       "HTTP/1.1 204 No Content", "Allow: GET, HEAD, PUT\r\n"},
      {"OPTIONS of the page", "OPTIONS / HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
       "HTTP/1.1 204 No Content", "Allow: GET, HEAD\r\n"},
      {"OPTIONS of nothing", "OPTIONS /nothing HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
       "HTTP/1.1 404 Not Found", "no such thing"},
      {"OPTIONS * for a foreign Host",
       "OPTIONS * HTTP/1.1\r\nHost: evil.example\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 403 Forbidden", "Host header"},
      {"a cross-site preflight of the API",
       "OPTIONS /api/font HTTP/1.1\r\n" + host +
           "Origin: http://evil.example\r\nAccess-Control-Request-Method: PUT\r\n"
           "Connection: close\r\n\r\n",
       "HTTP/1.1 401 Unauthorized", "no valid token"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = raw_answer(editor.port(), c.request, 0, "", "", "");
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), c.status);
    EXPECT_NE(answer.find(c.says), std::string::npos) << answer;
    EXPECT_EQ(answer.find("Access-Control-Allow"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("HTTP/1.1 ", 1), std::string::npos) << "more than one answer";
  }
  EXPECT_EQ(editor.stop(), 0);
  EXPECT_EQ(fixture::read_file(font), before);
}

TEST(EditServer, ConnectionsThatSendNothingDoNotKeepThePageWaiting) {
  Editor editor(copy_of_sample("idle.skf"));
  // Far more idle connections than the server holds, and some that stop half-way through a
  // request, or through a body the server refused, or that ask for the page over and over and
  // take nothing of it; the page's requests are answered all the same.
  const std::string refused =
      "PUT /api/font HTTP/1.1\r\nHost: " + editor.host() + "\r\nContent-Length: 1000000\r\n\r\n";
  const std::string page = "GET / HTTP/1.1\r\nHost: " + editor.host() + "\r\n\r\n";
  std::vector<int> idle;
  for (int k = 0; k < 400; ++k) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 1024;
    if (k % 4 == 2) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(editor.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    if (k % 4 == 0) ::send(fd, "GET /api/font HTTP/1.1\r\nHo", 27, MSG_NOSIGNAL);
    if (k % 4 == 1) ::send(fd, refused.data(), refused.size(), MSG_NOSIGNAL);
    for (int n = 0; k % 4 == 2 && n < 1000; ++n)
      if (::send(fd, page.data(), page.size(), MSG_NOSIGNAL | MSG_DONTWAIT) <= 0) break;
    idle.push_back(fd);
  }
  httplib::Client client = editor.client();
  for (int k = 0; k < 5; ++k) {
    const auto res = client.Get("/api/font", editor.good());
    ASSERT_TRUE(res) << "request " << k << ": " << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
  }
  // An idle connection is closed by the server soon (recv sees its end, not the timeout).
  char c = 0;
  pollfd p{idle.back(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 10'000), 1);
  EXPECT_LE(::recv(idle.back(), &c, 1, 0), 0);
  for (const int fd : idle) ::close(fd);
  EXPECT_EQ(editor.stop(), 0);
}

// FONT~ is replaced as a name, never written through: a link that another user planted there
// leaves the file it names alone, and a FONT~ that is another name of FONT still ends up holding
// the version before the save.
TEST(EditServer, TheBackupReplacesWhatHasItsNameAndChangesNoOtherFile) {
  const std::string victim = fixture::write_temp("victim.txt", fixture::Bytes{'m', 'i', 'n', 'e'});
  const std::string planted = copy_of_sample("planted.skf");
  ASSERT_EQ(::symlink(victim.c_str(), (planted + "~").c_str()), 0);
  const std::string linked = copy_of_sample("linked.skf");
  ASSERT_EQ(::link(linked.c_str(), (linked + "~").c_str()), 0);
  const std::string old = fixture::read_file(kSample);
  for (const std::string& font : {planted, linked}) {
    SCOPED_TRACE(font);
    std::string form = fixture::run(kStrokefont, {"export", font, "-o", "-"}).out;
    form.replace(form.find("\"width\": 12,"), 12, "\"width\": 33,");
    Editor editor(font);
    httplib::Client client = editor.client();
    const auto res = client.Put("/api/font", editor.good(true), form, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(editor.stop(), 0);
    struct stat st {};
    ASSERT_EQ(::lstat((font + "~").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(fixture::read_file(font + "~"), old);
    EXPECT_NE(fixture::read_file(font), old);
  }
  EXPECT_EQ(fixture::read_file(victim), "mine");
}

TEST(EditServer, OpenHandsTheBrowserAPrivatePageNotTheToken) {
  // An xdg-open of our own, first on the PATH, that notes what it was given and what that page
  // says. The token must not be on its command line, which any local user may read.
  const std::string bin = fixture::temp_dir() + "/bin";
  ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
  const std::string noted = fixture::temp_dir() + "/opened";
  const std::string script =
      "#!/bin/sh\n{ printf '%s\\n' \"$*\"; stat -c %a \"$(dirname \"$1\")\"; cat \"$1\"; } > " +
      noted + ".part && mv " + noted + ".part " + noted + "\n";
  fixture::write_temp("bin/xdg-open", fixture::Bytes(script.begin(), script.end()));
  ASSERT_EQ(::chmod((bin + "/xdg-open").c_str(), 0755), 0);

  Editor editor(copy_of_sample("open.skf"), {"--open"}, bin + ":" + std::getenv("PATH"));
  for (int k = 0; k < 500 && !fixture::file_exists(noted); ++k) ::usleep(10'000);
  const std::string seen = fixture::read_file(noted);
  const std::string argv = seen.substr(0, seen.find('\n'));
  EXPECT_EQ(argv.find(editor.token()), std::string::npos) << argv;
  EXPECT_TRUE(argv.ends_with("/open.html")) << argv;
  EXPECT_NE(seen.find("\n700\n"), std::string::npos)
      << "the page's folder is not private: " << seen;
  EXPECT_NE(seen.find("url=" + editor.address() + "\""), std::string::npos) << seen;
  EXPECT_EQ(editor.stop(), 0);
  EXPECT_FALSE(fixture::file_exists(argv)) << "the page outlives the command";
}

TEST(EditServer, FailsWithAMessageWhenItCannotStart) {
  const auto missing = fixture::run(kStrokefont, {"edit", fixture::temp_dir() + "/none.skf"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("none.skf: No such file or directory"), std::string::npos)
      << missing.err;

  // A font that could not be saved is refused before anything is served. Root may write
  // anywhere, so it asks as another user, in a folder that user may enter.
  std::string shared = "/tmp/skrib-edit-readonly-XXXXXX";
  ASSERT_NE(::mkdtemp(shared.data()), nullptr);
  ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
  const std::string kept = shared + "/read-only.skf";
  {
    const std::string bytes = fixture::read_file(kSample);
    std::ofstream(kept, std::ios::binary) << bytes;
  }
  ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
  const bool root = ::geteuid() == 0;
  const fixture::Run read_only =
      root ? fixture::run("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                               kStrokefont, "edit", kept})
           : fixture::run(kStrokefont, {"edit", kept});
  EXPECT_EQ(read_only.status, 1);
  EXPECT_EQ(read_only.out, "");
  EXPECT_NE(read_only.err.find(kept + ": Permission denied; a save could not be written"),
            std::string::npos)
      << read_only.err;
  ::unlink(kept.c_str());
  ::rmdir(shared.c_str());

  // A font its own save would refuse (here a definition without an end word that runs on past
  // the 64 KiB an offset reaches, whose form compile refuses) is refused before it is served.
  fixture::Font runs_on;
  runs_on.offsets = {0};
  runs_on.widths = {10};
  for (int k = 0; k < 40'000; ++k) {
    const uint16_t word = fontfile::encode(3, k % 20, 5);
    runs_on.area.push_back(static_cast<uint8_t>(word & 0xff));
    runs_on.area.push_back(static_cast<uint8_t>(word >> 8));
  }
  const std::string unsaveable = fixture::write_temp("runs-on.skf", runs_on.bytes());
  const fixture::Run refused = fixture::run(kStrokefont, {"edit", unsaveable});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find(unsaveable + ": the editor could not save it: its JSON form does not "
                                          "compile (layout.area_length: 80000 lies outside"),
            std::string::npos)
      << refused.err;

  Editor first(copy_of_sample("first.skf"));
  const auto taken = fixture::run(
      kStrokefont, {"edit", copy_of_sample("second.skf"), "--port", std::to_string(first.port())});
  EXPECT_EQ(taken.status, 1);
  EXPECT_NE(taken.err.find("127.0.0.1:" + std::to_string(first.port())), std::string::npos)
      << taken.err;
  EXPECT_EQ(taken.out, "");
  EXPECT_EQ(first.stop(), 0);
}

}  // namespace
