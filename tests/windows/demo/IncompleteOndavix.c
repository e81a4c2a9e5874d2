/* A library named like Ondavix that lacks Tavorin_ReInitialize: a host must refuse it. */
#include "ondavix/OndavixDefs.h"

t_Tavorin_Display ONDAVIX_CALL Tavorin_Create(const t_Tavorin_CreateParams *Params)
{
    (void)Params;
    return NULL;
}

int32_t ONDAVIX_CALL Tavorin_Free(t_Tavorin_Display Display)
{
    (void)Display;
    return 0;
}

int32_t ONDAVIX_CALL Tavorin_SetChannel(t_Tavorin_Display Display, uint32_t Channel,
                                        int32_t WASAPIOutputDevice)
{
    (void)Display;
    (void)Channel;
    (void)WASAPIOutputDevice;
    return 0;
}

uint32_t ONDAVIX_CALL Tavorin_GetChannel(t_Tavorin_Display Display)
{
    (void)Display;
    return 0;
}

int32_t ONDAVIX_CALL Tavorin_ReAlign(t_Tavorin_Display Display, HWND ParentWindow)
{
    (void)Display;
    (void)ParentWindow;
    return 0;
}

int32_t ONDAVIX_CALL Tavorin_GetParams(t_Tavorin_Display Display, t_Tavorin_Params *Params)
{
    (void)Display;
    (void)Params;
    return 0;
}

int32_t ONDAVIX_CALL Tavorin_SetParams(t_Tavorin_Display Display, const t_Tavorin_Params *Params)
{
    (void)Display;
    (void)Params;
    return 0;
}
