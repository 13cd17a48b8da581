/*
 * Reads the simulated gateway's command line into GatewayOptions. Options without a value are
 * matched first; any other argument that starts with "-" takes the next argument as its value, and
 * what remains is the single HOST[:PORT] address. An address and a --store folder are both
 * required.
 */
#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The order matches GatewayRequest: a name's index is cast to the enum and also selects the entry
// in the closeOn and cutHeaderOn arrays.
const char* const kGatewayRequestNames[3] = {"login", "upload", "restart"};

const char kGatewayUsage[] =
    "usage: simulated-gateway [options] HOST[:PORT]\n"
    "  --store DIR              folder for the unpacked configuration (config.xml); required\n"
    "  --username NAME          user name of the web login it accepts\n"
    "  --password-file FILE     file whose first line is the password of the web login it accepts\n"
    "  --refuse-login           answer every login with the login page\n"
    "  --login-status CODE      answer the login with this status\n"
    "  --login-silent           take the login and never answer\n"
    "  --login-endless          answer the login with a page that never ends\n"
    "  --login-trailers         answer the login with a chunked page whose trailer lines never end\n"
    "  --upload-status CODE     answer the upload with this status\n"
    "  --upload-silent          take the upload and never answer\n"
    "  --restart-status CODE    answer the restart request with this status\n"
    "  --restart-silent         take the restart request and never answer\n"
    "  --close REQUEST          close without answering the request: login, upload or restart\n"
    "  --cut-header REQUEST     take the request, answer it with an interim reply, a status line and\n"
    "                           part of a header line, then close: login, upload or restart\n";

namespace {

bool ParseStatus(const char* text, int& status)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be digits within 100 to 999, so "200x" or "99" is refused.
    if (end == text || *end != '\0' || value < 100 || value > 999)
        return false;
    status = static_cast<int>(value);
    return true;
}

bool ParseRequest(const char* text, GatewayRequest& request)
{
    for (int i = 0; i < 3; ++i) {
        if (std::strcmp(text, kGatewayRequestNames[i]) == 0) {
            request = static_cast<GatewayRequest>(i);
            return true;
        }
    }
    return false;
}

// The password comes from a file so that it shows in no process list.
bool ReadPasswordFile(const char* path, std::string& password)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    password.clear();
    // Only the first line is kept: reading stops at the first "\n" or "\r", and an empty file
    // gives an empty password.
    for (int c = std::fgetc(file); c != EOF && c != '\n' && c != '\r'; c = std::fgetc(file))
        password += static_cast<char>(c);
    std::fclose(file);
    return true;
}

bool ParseAddress(const std::string& address, GatewayOptions& options)
{
    const std::size_t colon = address.rfind(':');
    options.host = address.substr(0, colon);
    if (options.host.empty())
        return false;
    if (colon == std::string::npos)
        return true;
    const char* digits = address.c_str() + colon + 1;
    char* end = nullptr;
    const long port = std::strtol(digits, &end, 10);
    if (end == digits || *end != '\0' || port < 1 || port > 65535)
        return false;
    options.port = static_cast<int>(port);
    return true;
}

// Applies an option that takes a value.
bool ParseValueOption(const std::string& option, const char* value, GatewayOptions& options, std::string& error)
{
    if (option == "--store") {
        options.storeDir = value;
    } else if (option == "--username") {
        options.username = value;
    } else if (option == "--password-file") {
        if (!ReadPasswordFile(value, options.password)) {
            error = std::string("cannot read ") + value;
            return false;
        }
    } else if (option == "--login-status" || option == "--upload-status" || option == "--restart-status") {
        // Index 0, 1 or 2 for login, upload or restart, matching the order of
        // kGatewayRequestNames.
        const int index = option == "--login-status" ? 0 : option == "--upload-status" ? 1 : 2;
        if (!ParseStatus(value, options.status[index])) {
            error = option + " takes a status from 100 to 999";
            return false;
        }
    } else if (option == "--close" || option == "--cut-header") {
        GatewayRequest request;
        if (!ParseRequest(value, request)) {
            error = option + " takes login, upload or restart";
            return false;
        }
        (option == "--close" ? options.closeOn : options.cutHeaderOn)[static_cast<int>(request)] = true;
    } else {
        error = "unknown option " + option;
        return false;
    }
    return true;
}

}  // namespace

bool ParseGatewayOptions(int argc, char** argv, GatewayOptions& options, std::string& error)
{
    bool bAddress = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--refuse-login") {
            options.refuseLogin = true;
        } else if (arg == "--login-silent") {
            options.loginSilent = true;
        } else if (arg == "--login-endless") {
            options.loginEndless = true;
        } else if (arg == "--login-trailers") {
            options.loginTrailers = true;
        } else if (arg == "--upload-silent") {
            options.uploadSilent = true;
        } else if (arg == "--restart-silent") {
            options.restartSilent = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            if (i + 1 == argc) {
                error = arg + " needs a value";
                return false;
            }
            if (!ParseValueOption(arg, argv[++i], options, error))
                return false;
        } else if (bAddress) {
            error = "more than one address";
            return false;
        } else if (!ParseAddress(arg, options)) {
            error = "not an address: " + arg;
            return false;
        } else {
            bAddress = true;
        }
    }
    if (!bAddress) {
        error = "no address";
        return false;
    }
    if (options.storeDir.empty()) {
        error = "no --store folder";
        return false;
    }
    return true;
}
