// Finds the connection of a request, so that it can be ended before anything of an answer is written.
#pragma once

#include <httplib.h>

// The socket of the request's connection; -1 when it could not be found.
int ConnectionOf(const httplib::Request& request);
