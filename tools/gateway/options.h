// Command line of the simulated gateway.
#pragma once

#include <string>

enum class GatewayRequest { Login, Upload, Restart };

// The names that --close and --cut-header take and the log shows, by GatewayRequest.
extern const char* const kGatewayRequestNames[3];

struct GatewayOptions {
    std::string host;
    int port = 80;
    std::string username = GATEWAY_DEFAULT_WEB_LOGIN;
    std::string password = GATEWAY_DEFAULT_WEB_LOGIN;
    std::string storeDir;
    bool refuseLogin = false;  // answer the login with the refusal page
    int status[3] = {200, 200, 200};  // by GatewayRequest
    bool loginSilent = false;    // take the login and never answer it
    bool loginEndless = false;   // answer the login with a page that never ends
    bool loginTrailers = false;  // answer the login with a chunked page whose trailer lines never end
    bool uploadSilent = false;   // take the upload and never answer it
    bool restartSilent = false;  // take the restart request and never answer it
    bool closeOn[3] = {false, false, false};  // by GatewayRequest: close without answering
    bool cutHeaderOn[3] = {false, false, false};  // by GatewayRequest: take it, close inside the answer's header
};

// False, with a message, when the command line is not usable.
bool ParseGatewayOptions(int argc, char** argv, GatewayOptions& options, std::string& error);

extern const char kGatewayUsage[];
