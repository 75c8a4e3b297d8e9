// VarnoPad's version, shown in the window title and on the splash.
#pragma once

#define VARNO_PAD_VERSION "1.0.2"
