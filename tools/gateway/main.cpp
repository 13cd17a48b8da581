// The simulated gateway: the web interface of a home gateway on a loopback address, for tests and the demo.
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "options.h"
#include "webinterface.h"

int main(int argc, char** argv)
{
    GatewayOptions options;
    std::string error;
    if (!ParseGatewayOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "simulated-gateway: %s\n%s", error.c_str(), kGatewayUsage);
        return 2;
    }
    // A request closed without an answer makes the server's own write fail; that must not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    httplib::Server server;
    // The server writes a reply's header and body apart; with Nagle the body would wait for the
    // client's delayed acknowledgement of the header.
    server.set_tcp_nodelay(true);
    WebInterface web(options);
    web.Register(server);
    if (!server.bind_to_port(options.host, options.port)) {
        std::fprintf(stderr, "simulated-gateway: cannot listen on %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    std::printf("listening on %s:%d\n", options.host.c_str(), options.port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
