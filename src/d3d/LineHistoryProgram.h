#pragma once
// The vertex program of the line history (shaders/LineHistoryVertexShader.hlsl) with its constant
// buffer: all earlier lines of a view in one instanced draw, read from a buffer of vertex
// records, seven floats each. It draws with the colour shader's pixel program.
#include <windows.h>
#include <d3d11.h>
#include <wrl/client.h>

#include <memory>

#include "view/RenderBackend.h"

namespace ondavix {

class LineHistoryProgram {
public:
    // Nothing when the device cannot build it (a program resource missing): the view then draws
    // without its history.
    static std::unique_ptr<LineHistoryProgram> Create(ID3D11Device* device);

    // Draws `draw` from the ring's view; leaves the input layout, vertex program, its first
    // constant buffer and first resource unbound for the caller to set again.
    void Draw(ID3D11DeviceContext* context, ID3D11ShaderResourceView* ring, const LineHistoryDraw& draw);

private:
    Microsoft::WRL::ComPtr<ID3D11VertexShader> program_;
    Microsoft::WRL::ComPtr<ID3D11Buffer> constants_;
};

} // namespace ondavix
