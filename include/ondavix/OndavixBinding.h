/*
 * OndavixBinding.h - run-time binding of Ondavix.dll for hosts that load it by name.
 *
 * Every host file that calls the library includes this header for the declarations.
 * Exactly one C or C++ file of the host defines ONDAVIX_HOST_BINDING before including it
 * (or OndavixDefs.h) and so gets the definitions of the state and of LoadOndavix and
 * UnloadOndavix.
 *
 * The binding is all or nothing: after LoadOndavix either all eight slots are set and
 * OndavixLoaded is TRUE, or all slots are NULL, OndavixHandle is NULL and OndavixLoaded
 * is FALSE. A host calls the slots only while OndavixLoaded is TRUE.
 *
 * The extension slots (OndavixGetOptions, OndavixSetOptions, OndavixGetValueAt,
 * OndavixGetSpectrum)
 * are resolved too but are not part of that rule: they stay NULL with a library that
 * predates them, so a host checks them before use.
 *
 * "Ondavix.dll" is loaded from the folder of the host program itself, never through the
 * system's search path: a DLL of that name dropped into the current directory (a download
 * folder, a document folder opened by the user) must not be run with the host's rights.
 */
#ifndef ONDAVIX_ONDAVIXBINDING_H
#define ONDAVIX_ONDAVIXBINDING_H

#include "ondavix/OndavixDefs.h"

#ifdef _WIN32

#ifdef __cplusplus
extern "C" {
#endif

extern HMODULE OndavixHandle; /* the loaded library, NULL while unbound */
extern BOOL OndavixLoaded;    /* TRUE only while all eight slots are set */

extern t_Tavorin_Create OndavixCreate;
extern t_Tavorin_Free OndavixFree;
extern t_Tavorin_SetChannel OndavixSetChannel;
extern t_Tavorin_GetChannel OndavixGetChannel;
extern t_Tavorin_ReAlign OndavixReAlign;
extern t_Tavorin_GetParams OndavixGetParams;
extern t_Tavorin_SetParams OndavixSetParams;
extern t_Tavorin_ReInitialize OndavixReInitialize;
extern t_Tavorin_GetOptions OndavixGetOptions; /* NULL with an older library */
extern t_Tavorin_SetOptions OndavixSetOptions; /* NULL with an older library */
extern t_Tavorin_GetValueAt OndavixGetValueAt; /* NULL with an older library */
extern t_Tavorin_GetSpectrum OndavixGetSpectrum; /* NULL with an older library */

/* Loads "Ondavix.dll" from the program's folder and resolves the eight exports. TRUE when
 * the library is bound (also when it was bound already). No system error box appears for
 * a missing file. */
BOOL LoadOndavix(void);

/* Releases the library. TRUE when it was bound and the release succeeded; the state is
 * unbound afterwards. On a failed release the state stays as it was. */
BOOL UnloadOndavix(void);

#ifdef ONDAVIX_HOST_BINDING

HMODULE OndavixHandle = NULL;
BOOL OndavixLoaded = FALSE;

t_Tavorin_Create OndavixCreate = NULL;
t_Tavorin_Free OndavixFree = NULL;
t_Tavorin_SetChannel OndavixSetChannel = NULL;
t_Tavorin_GetChannel OndavixGetChannel = NULL;
t_Tavorin_ReAlign OndavixReAlign = NULL;
t_Tavorin_GetParams OndavixGetParams = NULL;
t_Tavorin_SetParams OndavixSetParams = NULL;
t_Tavorin_ReInitialize OndavixReInitialize = NULL;
t_Tavorin_GetOptions OndavixGetOptions = NULL;
t_Tavorin_SetOptions OndavixSetOptions = NULL;
t_Tavorin_GetValueAt OndavixGetValueAt = NULL;
t_Tavorin_GetSpectrum OndavixGetSpectrum = NULL;

static void OndavixClearSlots(void)
{
    OndavixCreate = NULL;
    OndavixFree = NULL;
    OndavixSetChannel = NULL;
    OndavixGetChannel = NULL;
    OndavixReAlign = NULL;
    OndavixGetParams = NULL;
    OndavixSetParams = NULL;
    OndavixReInitialize = NULL;
    OndavixGetOptions = NULL;
    OndavixSetOptions = NULL;
    OndavixGetValueAt = NULL;
    OndavixGetSpectrum = NULL;
}

/* Full path of Ondavix.dll beside the running program, or NULL. The caller frees it with
 * HeapFree(GetProcessHeap(), ...). Paths may be longer than MAX_PATH, up to the system's
 * limit of 32767 characters. */
static wchar_t *OndavixPathBesideProgram(void)
{
    static const wchar_t fileName[] = L"Ondavix.dll";
    const DWORD capacity = 32768;
    const DWORD fileNameLength = (DWORD)(sizeof(fileName) / sizeof(fileName[0])); /* with 0 */
    wchar_t *path = (wchar_t *)HeapAlloc(GetProcessHeap(), 0, capacity * sizeof(wchar_t));
    DWORD length;
    DWORD folderLength;

    if (path == NULL)
        return NULL;
    length = GetModuleFileNameW(NULL, path, capacity);
    if (length == 0 || length >= capacity) {
        HeapFree(GetProcessHeap(), 0, path);
        return NULL;
    }
    folderLength = length;
    while (folderLength > 0 && path[folderLength - 1] != L'\\' && path[folderLength - 1] != L'/')
        --folderLength;
    if (folderLength == 0 || folderLength + fileNameLength > capacity) {
        HeapFree(GetProcessHeap(), 0, path);
        return NULL;
    }
    CopyMemory(path + folderLength, fileName, sizeof(fileName));
    return path;
}

/* GetProcAddress gives a generic function pointer; going through void (*)(void) states
 * that the cast to the export's real signature is intended. */
#define ONDAVIX_RESOLVE(slot, slotType, exportName) \
    (slot = (slotType)(void (*)(void))GetProcAddress(OndavixHandle, exportName))

BOOL LoadOndavix(void)
{
    wchar_t *path;
    UINT previousErrorMode;

    if (OndavixLoaded)
        return TRUE;
    path = OndavixPathBesideProgram();
    if (path == NULL)
        return FALSE;
    previousErrorMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    OndavixHandle = LoadLibraryW(path);
    SetErrorMode(previousErrorMode);
    HeapFree(GetProcessHeap(), 0, path);
    if (OndavixHandle == NULL)
        return FALSE;

    ONDAVIX_RESOLVE(OndavixCreate, t_Tavorin_Create, "Tavorin_Create");
    ONDAVIX_RESOLVE(OndavixFree, t_Tavorin_Free, "Tavorin_Free");
    ONDAVIX_RESOLVE(OndavixSetChannel, t_Tavorin_SetChannel, "Tavorin_SetChannel");
    ONDAVIX_RESOLVE(OndavixGetChannel, t_Tavorin_GetChannel, "Tavorin_GetChannel");
    ONDAVIX_RESOLVE(OndavixReAlign, t_Tavorin_ReAlign, "Tavorin_ReAlign");
    ONDAVIX_RESOLVE(OndavixGetParams, t_Tavorin_GetParams, "Tavorin_GetParams");
    ONDAVIX_RESOLVE(OndavixSetParams, t_Tavorin_SetParams, "Tavorin_SetParams");
    ONDAVIX_RESOLVE(OndavixReInitialize, t_Tavorin_ReInitialize, "Tavorin_ReInitialize");

    if (OndavixCreate != NULL && OndavixFree != NULL && OndavixSetChannel != NULL &&
        OndavixGetChannel != NULL && OndavixReAlign != NULL && OndavixGetParams != NULL &&
        OndavixSetParams != NULL && OndavixReInitialize != NULL) {
        ONDAVIX_RESOLVE(OndavixGetOptions, t_Tavorin_GetOptions, "Tavorin_GetOptions");
        ONDAVIX_RESOLVE(OndavixSetOptions, t_Tavorin_SetOptions, "Tavorin_SetOptions");
        ONDAVIX_RESOLVE(OndavixGetValueAt, t_Tavorin_GetValueAt, "Tavorin_GetValueAt");
        ONDAVIX_RESOLVE(OndavixGetSpectrum, t_Tavorin_GetSpectrum, "Tavorin_GetSpectrum");
        OndavixLoaded = TRUE;
        return TRUE;
    }

    FreeLibrary(OndavixHandle);
    OndavixHandle = NULL;
    OndavixLoaded = FALSE;
    OndavixClearSlots();
    return FALSE;
}

#undef ONDAVIX_RESOLVE

BOOL UnloadOndavix(void)
{
    if (OndavixHandle == NULL)
        return FALSE;
    if (!FreeLibrary(OndavixHandle))
        return FALSE;
    OndavixHandle = NULL;
    OndavixLoaded = FALSE;
    OndavixClearSlots();
    return TRUE;
}

#endif /* ONDAVIX_HOST_BINDING */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* _WIN32 */

#endif /* ONDAVIX_ONDAVIXBINDING_H */
