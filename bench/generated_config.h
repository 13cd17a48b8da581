// The benchmarks' document: about 10 MB shaped like the gateway's configuration: nested sections,
// attributes, short values, entity references, comments, empty elements and CR LF line ends.
#pragma once

#include <string>

std::string GeneratedConfig();
