// The gateway's web interface: the login form of webcm and the firmware program firmwarecfg.
#pragma once

#include <httplib.h>

#include <mutex>
#include <set>
#include <string>

#include "options.h"

class WebInterface {
public:
    explicit WebInterface(const GatewayOptions& options);
    void Register(httplib::Server& server);

private:
    void Login(const httplib::Request& request, httplib::Response& response);
    void Firmware(const httplib::Request& request, httplib::Response& response);
    void Upload(const httplib::Request& request, httplib::Response& response);
    void Restart(const httplib::Request& request, httplib::Response& response);
    // Ends the request by a misbehaving switch; true when it did.
    bool Misbehave(GatewayRequest kind, const httplib::Request& request, httplib::Response& response);
    bool IsLoggedIn(const httplib::Request& request);
    // Keeps the request's connection open and silent until the gateway ends.
    [[noreturn]] void NeverAnswer(const std::string& line);
    void AnswerEndless(httplib::Response& response, const std::string& line);
    void AnswerEndlessTrailers(const httplib::Request& request, httplib::Response& response);
    // Answers a request that the gateway took with the page, as the switches let it.
    void Accept(GatewayRequest kind, const httplib::Request& request, httplib::Response& response, const char* page,
                const std::string& line);
    void Answer(httplib::Response& response, int status, const char* page, const std::string& line);
    void Log(const std::string& line);

    const GatewayOptions& m_options;
    std::mutex m_mutex;
    std::set<std::string> m_loggedIn;  // client addresses with an accepted login
};
