#pragma once
// The three BASS libraries as plain functions that play one scenario and log every call. The
// table of entry points holds bare function pointers, so the scenario is process-wide: every test
// starts with ResetBassScenario(). The current WASAPI device is kept per thread, as the library
// keeps it.
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "audio/BassApi.h"

namespace ondavix::fakes {

struct BassScenario {
    // bass.dll. Channel 0 is never a valid handle: it is never active and has no information.
    BassDword activeState = kBassActivePlaying;
    BassChannelInfo channelInfo{48000, 2, kBassSampleFloat, 0, 0, 0, 0, nullptr};
    BassDword available = 1u << 20;             // BASS_ChannelGetData(channel, nil, 0)
    std::deque<BassDword> channelData;          // results of the FFT calls, first first ...
    BassDword channelDataDefault = 1u << 20;    // ... and once those are used up
    double bytesToSeconds = 0.25;

    // bassmix.dll
    std::deque<BassDword> mixerData;
    BassDword mixerDataDefault = kBassFailure;  // "not a mixer source"
    BassDword mixer = 40;                       // BASS_Mixer_ChannelGetMixer: the source's mixer
    bool mixerHasLatency = true;                // a decoding mixer with BASS_MIXER_POSEX
    float mixerLatency = 0.05f;                 // the mixer's own BASS_ATTRIB_MIXER_LATENCY
    BassDword splitSource = 0;                  // non-zero: the channel is a splitter stream
    BassDword splitAvailable = kBassFailure;

    // basswasapi.dll
    BassDword startDevice = 7;                  // each thread's current device until it sets one
    std::set<BassDword> unusableDevices;        // BASS_WASAPI_SetDevice fails for these
    BassWasapiInfo wasapiInfo{0, 44100, 2, 0, 0, 0.0f, 0.0f, 0.0f};
    BassDword wasapiAvailable = 4096;           // BASS_WASAPI_GetData(nil, 0)
    BassDword wasapiData = 1u << 20;            // BASS_WASAPI_GetData(buffer, flag)

    // Every data call that does not fail writes this into each value of the frame (its size
    // follows from the FFT flag).
    float fill = 2.0f;
    // Name of one call ("WASAPI_GetData", ...) that throws instead of returning.
    std::string throwIn;
};

// The scenario; change it only while no render thread runs, or under BassScenarioLock().
BassScenario& Bass();
std::mutex& BassScenarioLock();
void ResetBassScenario();

// The calls so far, in order, e.g. "ChannelIsActive(5)", "ChannelGetData(5,nil,0)",
// "Mixer_ChannelGetData(5,buf,0x80000004)", "ChannelSetAttribute(40,0x15000,0.1)",
// "WASAPI_SetDevice(253)", "WASAPI_GetData@253(buf,0x80000004)" (@ the current device).
std::vector<std::string> BassCalls();
void ForgetBassCalls();

// The calling thread's current WASAPI device.
BassDword CurrentWasapiDevice();

// An entry-point table with the chosen libraries bound to the fake.
BassApi FakeBassApi(bool bass, bool mix, bool wasapi);

} // namespace ondavix::fakes
