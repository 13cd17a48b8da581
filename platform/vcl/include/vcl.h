// The window framework: everything the program's code uses.
#pragma once

#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"
#include "vcl/inifiles.h"
#include "vcl/stdctrls.h"
#include "vcl/sysutils.h"
