// The echo check: ICMP echo requests from a raw socket to one destination, paced and counted, with
// a console line for each event.
#pragma once

// Callers zero the whole record before they fill it.
struct PingSetting {
    int nCount;                // cycles, one echo request each
    int nInterval;             // milliseconds from one request to the next when an answer came in time
    int nTOption;              // the command's -t value; the echo loop does not read it
    char szInterface[256];     // dotted address of the local interface to send from; empty: any
    int nTimeout;              // milliseconds to wait for each answer
    char szDestination[256];   // host name or dotted address
    char szOutputFile[260];    // replaces standard output; only the command reads it
    bool bQuitOnTimeout;       // the first reported time-out ends the run as a failure
    bool bQuitOnError;         // kept for the command line: every socket error ends the run anyway
    int nIgnoreFirst;          // first cycles that print nothing and whose time-outs never end the run
};

struct PingCounts {
    int nSent;
    int nReplies;
};

// True when all nCount cycles ran. Time-outs make it false only with bQuitOnTimeout; every other
// failure prints its line and makes it false. counts may be null.
bool RunPing(const PingSetting* pSetting, PingCounts* counts);

// Prints "<call> failed, WSAGetLastError() = <code>" to standard output.
void ReportSocketError(const char* pszCall);
