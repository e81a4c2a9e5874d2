// The demo's one definition of the run-time binding of Ondavix.dll (LoadOndavix,
// UnloadOndavix, the eight slots); every other file sees the declarations only.
#define ONDAVIX_HOST_BINDING
#include "ondavix/OndavixDefs.h"
