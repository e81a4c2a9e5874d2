/* The public header as a host's C or C++ file sees it, with the run-time binding's definitions:
 * built once per language standard with every warning an error (see CMakeLists.txt). A header
 * that needs a newer standard or warns fails the build. */
#define ONDAVIX_HOST_BINDING
#include "ondavix/OndavixDefs.h"

int ondavix_header_compiles(void);
int ondavix_header_compiles(void)
{
    t_Tavorin_Params params;
    params.GFXZoom = 1.0;
    return LoadOndavix() && OndavixGetParams != 0 && params.GFXZoom > 0.0;
}
