// The save flow's own steps, beside the export SaveConfigToDevice.
#pragma once

class XmlDocument;

// Sets pszValue as the text of every element that pszPath reaches from the current position;
// true when the last element matched at every level had the path's last component.
bool SetValueAtPath(XmlDocument* pDoc, const char* pszPath, const char* pszValue);

// True when the gateway at the index file's Modem IpAddress answered an echo request.
bool PingDevice(int nLanguage);
