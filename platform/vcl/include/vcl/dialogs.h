// The simple message dialog.
#pragma once

#include <string>

// The text with one OK button, captioned with the application's title; modal.
void ShowMessage(const std::string& Msg);
