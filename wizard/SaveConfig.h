// The save: input checks, the call into the plug-in and its progress texts in the message pane.
#pragma once

// The user name and the password as the plug-in receives them: at most 63 bytes and the NUL.
extern char UsernameBuffer[64];
extern char PasswordBuffer[64];
// The bytes allowed in a user name and in a password.
extern const char AllowedChars[];

// 1 when the text is empty or holds a byte outside AllowedChars, else 0.
int HasIllegalChars(const char* text);

// The plug-in's progress callback: the text goes at the end of the message pane as it came.
void LogPluginMessage(int nContext, const char* pszMessage);
