/*
 * Serves a simulated gateway's web interface through httplib: the login at /cgi-bin/webcm, the
 * upload and restart at /cgi-bin/firmwarecfg, and a 404 for any other GET or POST. Each handler
 * first lets Misbehave apply the close and status switches of GatewayOptions, then checks the
 * login recorded for the client's address, then answers through Accept or Answer. Some switches
 * hold the handler's thread forever, or write raw bytes to the socket found by ConnectionOf and
 * shut it down. One mutex guards both the set of logged-in addresses and the log output.
 */
#include "webinterface.h"

#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "connection.h"
#include "imagecheck.h"

namespace {

// A refusal shows the login form again; its field names are what the client looks for.
const char kLoginPage[] =
    "<html><body><form method=\"post\" action=\"/cgi-bin/webcm\">"
    "<input type=\"text\" name=\"login:command/username\">"
    "<input type=\"password\" name=\"login:command/password\">"
    "</form></body></html>\n";
const char kHomePage[] = "<html><body>Home</body></html>\n";
const char kUpgradePage[] = "<html><body>Upgrade Successful</body></html>\n";
const char kRestartPage[] = "<html><body>Restarting...</body></html>\n";
const char kErrorPage[] = "<html><body>Error</body></html>\n";

// A value the client sent, quoted for the log; control characters would break its one line per request.
std::string Quoted(const std::string& value)
{
    std::string quoted = "\"";
    // Only bytes below 0x20 become '?'; bytes from 0x80 up pass, because of the unsigned cast. For
    // example, a\nb is logged as "a?b".
    for (const char c : value)
        quoted += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return quoted + "\"";
}

// Loops because send may write only part of the text: for 10 bytes of which 6 go out, the next
// call sends the last 4. A result of 0 or less returns false so callers stop writing, and
// MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
bool SendAll(int connection, const std::string& text)
{
    for (std::size_t sent = 0; sent < text.size();) {
        const ssize_t n = send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Only a reference is kept, so the options must outlive this object.
WebInterface::WebInterface(const GatewayOptions& options) : m_options(options) {}

void WebInterface::Register(httplib::Server& server)
{
    // Registered before the ".*" patterns, so these two paths reach their own handlers and not the
    // catch-all.
    server.Post("/cgi-bin/webcm",
                [this](const httplib::Request& request, httplib::Response& response) { Login(request, response); });
    server.Post("/cgi-bin/firmwarecfg", [this](const httplib::Request& request, httplib::Response& response) {
        Firmware(request, response);
    });
    // Requests elsewhere are answered and logged too, so that a stray request shows.
    const auto other = [this](const httplib::Request& request, httplib::Response& response) {
        // Logs, for example, "other: GET /x -> 404".
        Answer(response, 404, kErrorPage, "other: " + request.method + " " + request.path);
    };
    server.Get(".*", other);
    server.Post(".*", other);
}

void WebInterface::Login(const httplib::Request& request, httplib::Response& response)
{
    // Runs before the credentials are checked, so the close and status switches act even on a
    // wrong login.
    if (Misbehave(GatewayRequest::Login, request, response))
        return;
    // NeverAnswer does not return, so the switches below it never act while this one is set.
    if (m_options.loginSilent)
        NeverAnswer("login: accepted, never answered");
    // Neither the endless nor the trailer answer records the login, so a later upload or restart
    // from this client gets 403.
    if (m_options.loginEndless) {
        AnswerEndless(response, "login: answered with a page that never ends");
        return;
    }
    if (m_options.loginTrailers) {
        AnswerEndlessTrailers(request, response);
        return;
    }
    if (m_options.refuseLogin) {
        Answer(response, 200, kLoginPage, "login: refused by --refuse-login");
        return;
    }
    // Neither value is logged: with the default web login the user name is the password.
    if (request.get_param_value("login:command/username") != m_options.username ||
        request.get_param_value("login:command/password") != m_options.password) {
        // The status stays 200; only the page tells the client that the login was refused.
        Answer(response, 200, kLoginPage, "login: refused, wrong web login");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Keyed by address alone: any later request from this address counts as logged in, and
        // entries are never removed.
        m_loggedIn.insert(request.remote_addr);
    }
    // Recorded before Accept, so the login counts even when its answer is cut.
    Accept(GatewayRequest::Login, request, response, kHomePage, "login: accepted");
}

void WebInterface::Firmware(const httplib::Request& request, httplib::Response& response)
{
    // The UploadFile part is checked first, so a request with both parts is treated as an upload.
    if (request.has_file("UploadFile"))
        Upload(request, response);
    else if (request.has_file("reboot"))
        Restart(request, response);
    else
        Answer(response, 400, kErrorPage, "firmwarecfg: neither an UploadFile nor a reboot part");
}

void WebInterface::Upload(const httplib::Request& request, httplib::Response& response)
{
    if (Misbehave(GatewayRequest::Upload, request, response))
        return;
    if (!IsLoggedIn(request)) {
        Answer(response, 403, kErrorPage, "upload: refused, no login before");
        return;
    }
    // Comes before the upgrade part and the image are checked, so even a malformed upload is held
    // unanswered.
    if (m_options.uploadSilent)
        NeverAnswer("upload: accepted, never answered");
    if (!request.has_file("upgrade")) {
        Answer(response, 400, kErrorPage, "upload: refused, no upgrade part");
        return;
    }
    const httplib::MultipartFormData image = request.get_file_value("UploadFile");
    std::string document;
    std::string reason;
    if (!UnpackConfigImage(image.content, document, reason)) {
        Answer(response, 400, kErrorPage, "upload: refused, bad image: " + reason);
        return;
    }
    // Each accepted upload overwrites the same file, truncated first.
    const std::string path = m_options.storeDir + "/config.xml";
    std::ofstream stored(path, std::ios::binary | std::ios::trunc);
    stored.write(document.data(), static_cast<std::streamsize>(document.size()));
    stored.close();
    // Tested after close, so a failed open, write or close each give a 500.
    if (!stored) {
        Answer(response, 500, kErrorPage, "upload: cannot store " + path);
        return;
    }
    Accept(GatewayRequest::Upload, request, response, kUpgradePage,
           "upload: image " + Quoted(image.filename) + " (" + image.content_type + ") of " +
               std::to_string(image.content.size()) + " bytes, upgrade " +
               Quoted(request.get_file_value("upgrade").content) + ", " + std::to_string(document.size()) +
               " bytes stored in " + path);
}

void WebInterface::Restart(const httplib::Request& request, httplib::Response& response)
{
    if (Misbehave(GatewayRequest::Restart, request, response))
        return;
    if (!IsLoggedIn(request)) {
        Answer(response, 403, kErrorPage, "restart: refused, no login before");
        return;
    }
    // Shared by the silent log line and the accepted one.
    const std::string reboot = "restart: reboot " + Quoted(request.get_file_value("reboot").content);
    if (m_options.restartSilent)
        NeverAnswer(reboot + " accepted, never answered");
    Accept(GatewayRequest::Restart, request, response, kRestartPage, reboot + " accepted");
}

// The enum's value indexes the option arrays: Login 0, Upload 1, Restart 2. A close takes
// precedence over a status switch.
bool WebInterface::Misbehave(GatewayRequest kind, const httplib::Request& request, httplib::Response& response)
{
    const int index = static_cast<int>(kind);
    const std::string name = kGatewayRequestNames[index];
    if (m_options.closeOn[index]) {
        // A negative result means the socket was not found; the request is then answered with a
        // 500 and not closed.
        const int connection = ConnectionOf(request);
        if (connection < 0) {
            Answer(response, 500, kErrorPage, name + ": connection not found, not closed");
            return true;
        }
        // Logged first: the client learns of the close at once and may end the gateway.
        Log(name + ": closed without an answer");
        // Shutdown ends both directions but leaves the descriptor itself open.
        shutdown(connection, SHUT_RDWR);
        return true;
    }
    if (m_options.status[index] != 200) {
        Answer(response, m_options.status[index], kErrorPage, name + ": answered as switched");
        return true;
    }
    return false;
}

// Under the mutex, because requests may be handled on several threads at once.
bool WebInterface::IsLoggedIn(const httplib::Request& request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loggedIn.count(request.remote_addr) != 0;
}

// With --cut-header the answer ends inside the final reply's header lines; the interim reply
// before it has a complete header section of its own.
void WebInterface::Accept(GatewayRequest kind, const httplib::Request& request, httplib::Response& response,
                          const char* page, const std::string& line)
{
    if (!m_options.cutHeaderOn[static_cast<int>(kind)]) {
        Answer(response, 200, page, line);
        return;
    }
    const int connection = ConnectionOf(request);
    if (connection < 0) {
        Answer(response, 500, kErrorPage, line + ", connection not found, no header cut");
        return;
    }
    Log(line + ", answer cut inside its header lines");
    // A complete 100 Continue reply, then the final status line and a header name cut mid-word. A
    // failed send is ignored, since the socket is shut either way.
    SendAll(connection, "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Le");
    shutdown(connection, SHUT_RDWR);
}

void WebInterface::Answer(httplib::Response& response, int status, const char* page, const std::string& line)
{
    // Only fills the response, which the server sends after the handler returns. The log reads,
    // for example, "login: accepted -> 200".
    response.status = status;
    response.set_content(page, "text/html");
    Log(line + " -> " + std::to_string(status));
}

void WebInterface::NeverAnswer(const std::string& line)
{
    Log(line);
    // Sleeps an hour at a time forever, keeping this thread and its connection held.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// The page goes out chunk after chunk until the client stops reading it.
void WebInterface::AnswerEndless(httplib::Response& response, const std::string& line)
{
    response.status = 200;
    // Each call writes the same chunk. The result of sink.write is returned, so a failed write
    // ends the stream.
    response.set_chunked_content_provider("text/html", [](std::size_t, httplib::DataSink& sink) {
        // Built once on the first call and shared by all connections: 1366 copies of the 12-byte
        // paragraph, 16392 bytes, the first count to reach 16384.
        static const std::string s_chunk = [] {
            std::string chunk;
            while (chunk.size() < 16384)
                chunk += "<p>Home</p>\n";
            return chunk;
        }();
        return sink.write(s_chunk.data(), s_chunk.size());
    });
    Log(line + " -> 200");
}

// The server sends trailers only from a finite list, so the answer is written to the connection
// itself until the client stops reading it.
void WebInterface::AnswerEndlessTrailers(const httplib::Request& request, httplib::Response& response)
{
    const int connection = ConnectionOf(request);
    if (connection < 0) {
        Answer(response, 500, kErrorPage, "login: connection not found, no trailers sent");
        return;
    }
    Log("login: answered with trailer lines that never end -> 200");
    char szChunkSize[16];
    // The size in hex without the terminating NUL: the page is 31 bytes, so this gives "1f".
    std::snprintf(szChunkSize, sizeof szChunkSize, "%zx", sizeof kHomePage - 1);
    const std::string head = std::string("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n") +
                             "Transfer-Encoding: chunked\r\nTrailer: X-Padding\r\n\r\n" + szChunkSize + "\r\n" +
                             kHomePage + "\r\n0\r\n";
    // Each line is 11 + 1000 + 2 = 1013 bytes.
    const std::string trailer = "X-Padding: " + std::string(1000, 'x') + "\r\n";
    if (SendAll(connection, head)) {
        while (SendAll(connection, trailer)) {
        }
    }
    // Reached also when the head could not be sent.
    shutdown(connection, SHUT_RDWR);
}

// Printed before the answer goes out, so a client that got its answer finds the line written.
void WebInterface::Log(const std::string& line)
{
    // The mutex keeps lines from concurrent handlers from mixing, and the flush makes each line
    // appear at once even when stdout is a pipe.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}
