// The window's built-in background picture, a 495 x 250 JPEG compiled into the program.
#pragma once

extern const unsigned char BuiltInBackground[];
extern const unsigned BuiltInBackgroundSize;
