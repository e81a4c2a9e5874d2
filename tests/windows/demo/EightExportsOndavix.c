/* The eighth export for a library named like Ondavix from before the options: with the seven of
 * IncompleteOndavix.c it has exactly the eight first exports, and none of the three later ones. */
#include "ondavix/OndavixDefs.h"

int32_t ONDAVIX_CALL Tavorin_ReInitialize(t_Tavorin_Display Display)
{
    (void)Display;
    return 0;
}
