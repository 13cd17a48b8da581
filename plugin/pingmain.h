// The console command hostping: options, usage text and exit code around the echo check.
#pragma once

#include "hostping.h"

// 0 when the echo run went through all its requests, 1 in every other case.
int PingMain(int argc, char** argv);

// Reads the options after argv[0] into pSetting. True when all were understood and a destination was
// given; on false one message has been printed.
bool ParsePingArguments(int argc, char** argv, PingSetting* pSetting);

void PrintPingUsage();
