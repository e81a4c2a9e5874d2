/* Binds Ondavix.dll the way a host does, from plain C, and reports the outcome in its exit
 * code, so that a test can run it from folders with a complete, an incomplete or no library
 * beside it. */
#define ONDAVIX_HOST_BINDING
#include "ondavix/OndavixDefs.h"

#include "BindingProbeCodes.h"

static int AllSlotsSet(void)
{
    return OndavixCreate && OndavixFree && OndavixSetChannel && OndavixGetChannel &&
           OndavixReAlign && OndavixGetParams && OndavixSetParams && OndavixReInitialize;
}

static int AnySlotSet(void)
{
    return OndavixCreate || OndavixFree || OndavixSetChannel || OndavixGetChannel ||
           OndavixReAlign || OndavixGetParams || OndavixSetParams || OndavixReInitialize ||
           OndavixGetOptions || OndavixSetOptions || OndavixGetValueAt || OndavixGetSpectrum;
}

/* The four later exports: all there or, with a library older than them, none. */
static int OptionSlotsSet(void)
{
    return OndavixGetOptions && OndavixSetOptions && OndavixGetValueAt && OndavixGetSpectrum;
}

static int AnyOptionSlotSet(void)
{
    return OndavixGetOptions || OndavixSetOptions || OndavixGetValueAt || OndavixGetSpectrum;
}

int main(void)
{
    /* A mode of our own, to see that the binding gives it back unchanged. */
    const UINT ownMode = SEM_FAILCRITICALERRORS;
    BOOL loaded;
    int withOptions;

    if (UnloadOndavix() || OndavixHandle != NULL || OndavixLoaded || AnySlotSet())
        return kProbeBadInitialState;

    SetErrorMode(ownMode);
    loaded = LoadOndavix();
    if (GetErrorMode() != ownMode)
        return kProbeErrorModeChanged;

    if (!loaded) {
        if (OndavixHandle != NULL || OndavixLoaded || AnySlotSet())
            return kProbeHalfBound;
        if (UnloadOndavix())
            return kProbeUnloadedNothing;
        return kProbeNotBound;
    }

    if (OndavixHandle == NULL || !OndavixLoaded || !AllSlotsSet())
        return kProbeHalfBound;
    withOptions = OptionSlotsSet();
    if (!withOptions && AnyOptionSlotSet())
        return kProbeHalfBound;
    /* A second load keeps the one binding. */
    if (!LoadOndavix() || !OndavixLoaded)
        return kProbeHalfBound;
    if (!UnloadOndavix())
        return kProbeUnloadFailed;
    if (OndavixHandle != NULL || OndavixLoaded || AnySlotSet())
        return kProbeHalfBound;
    if (UnloadOndavix())
        return kProbeUnloadedNothing;
    return withOptions ? kProbeBound : kProbeBoundWithoutOptions;
}
