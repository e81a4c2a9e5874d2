/* A stand-in bass.dll for binding tests: the seven entry points a view binds, doing nothing.
 * Built twice: complete, and without the last entry point (OMIT_LAST). */
#include <stdint.h>

#define EXPORT __declspec(dllexport)
#define CALL __stdcall

EXPORT int32_t CALL BASS_ChannelGetInfo(uint32_t handle, void *info) { (void)handle; (void)info; return 0; }
EXPORT uint32_t CALL BASS_ChannelIsActive(uint32_t handle) { (void)handle; return 0; }
EXPORT uint32_t CALL BASS_ChannelGetData(uint32_t handle, void *buffer, uint32_t length) {
    (void)handle; (void)buffer; (void)length; return 0xFFFFFFFFu;
}
EXPORT int32_t CALL BASS_ErrorGetCode(void) { return 5; }
EXPORT int32_t CALL BASS_ChannelSetAttribute(uint32_t handle, uint32_t attrib, float value) {
    (void)handle; (void)attrib; (void)value; return 0;
}
EXPORT int32_t CALL BASS_ChannelGetAttribute(uint32_t handle, uint32_t attrib, float *value) {
    (void)handle; (void)attrib; (void)value; return 0;
}
#ifndef OMIT_LAST
EXPORT double CALL BASS_ChannelBytes2Seconds(uint32_t handle, uint64_t pos) { (void)handle; return (double)pos / 352800.0; }
#endif
