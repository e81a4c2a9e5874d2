#pragma once
// Tests of views over the BASS-compatible engine's channels: the engine is started for each test
// on no output device (channels are read, not played aloud), and views fill a host window.
#include <gtest/gtest.h>

#include "HostWindow.h"
#include "bassengine/bass.h"
#include "ondavix/OndavixDefs.h"

namespace ondavix::test {

class EngineViewTest : public ::testing::Test {
protected:
    void SetUp() override { BASS_Init(0, 44100, 0, nullptr, nullptr); }
    void TearDown() override { BASS_Free(); }

    // A view filling the host's client area, with 4x multisampling.
    static t_Tavorin_Display CreateView(const HostWindow& host) {
        t_Tavorin_CreateParams cp{};
        cp.ParentWindow = host.Handle();
        cp.Antialiasing = 4;
        return Tavorin_Create(&cp);
    }
};

} // namespace ondavix::test
