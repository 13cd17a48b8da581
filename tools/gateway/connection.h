// Ends the connection of a request before anything of an answer is written.
#pragma once

#include <httplib.h>

// False when the request's socket could not be found.
bool CloseWithoutAnswer(const httplib::Request& request);
